/*
 * Checks Brazilian CPF and CNPJ numbers by their two mod-11 check digits; CpfValido skips
 * punctuation first, CnpjValido accepts digits only.
 */
#include "cpf.h"

bool CpfValido(const QString& texto) {
    QString digitos;
    for (const QChar c : texto) {
        if (c == u'.' || c == u'/' || c == u'-') {
            continue;
        }
        // isDigit alone also accepts digits of other scripts; the bound keeps only ASCII 0 to 9.
        if (!c.isDigit() || c.unicode() > '9') {
            return false;
        }
        digitos += c;
    }
    // Sequences of one repeated digit pass the check-digit arithmetic (11111111111 gives check
    // digits 1 and 1), so they are refused here.
    if (digitos.size() != 11 || digitos.count(digitos[0]) == 11) {
        return false;
    }
    auto digito = [&digitos](int quantos) {
        int soma = 0;
        for (int i = 0; i < quantos; ++i) {
            soma += (digitos[i].unicode() - '0') * (quantos + 1 - i);
        }
        const int resto = soma % 11;
        // A remainder of 0 or 1 gives check digit 0; any other remainder r gives 11 - r.
        return resto < 2 ? 0 : 11 - resto;
    };
    return digito(9) == digitos[9].unicode() - '0' && digito(10) == digitos[10].unicode() - '0';
}

bool CnpjValido(const QString& digitos) {
    // The size is tested first, so an empty text is never indexed at digitos[0].
    if (digitos.size() != 14 || digitos.count(digitos[0]) == 14) {
        return false;
    }
    for (const QChar c : digitos) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    auto digito = [&digitos](int quantos) {
        int soma = 0;
        int peso = 2;
        for (int i = quantos - 1; i >= 0; --i) {
            soma += (digitos[i].unicode() - '0') * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int resto = soma % 11;
        return resto < 2 ? 0 : 11 - resto;
    };
    return digito(12) == digitos[12].unicode() - '0' && digito(13) == digitos[13].unicode() - '0';
}
