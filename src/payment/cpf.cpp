#include "cpf.h"

bool CpfValido(const QString& texto) {
    QString digitos;
    for (const QChar c : texto) {
        if (c == u'.' || c == u'/' || c == u'-') {
            continue;
        }
        if (!c.isDigit() || c.unicode() > '9') {
            return false;
        }
        digitos += c;
    }
    if (digitos.size() != 11 || digitos.count(digitos[0]) == 11) {
        return false;
    }
    auto digito = [&digitos](int quantos) {
        int soma = 0;
        for (int i = 0; i < quantos; ++i) {
            soma += (digitos[i].unicode() - '0') * (quantos + 1 - i);
        }
        const int resto = soma % 11;
        return resto < 2 ? 0 : 11 - resto;
    };
    return digito(9) == digitos[9].unicode() - '0' && digito(10) == digitos[10].unicode() - '0';
}
