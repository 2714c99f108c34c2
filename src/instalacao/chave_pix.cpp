/*
 * Classifies a PIX key by its shape, trying the kinds in a fixed order, and returns the first
 * mismatch in words the technician can follow. Normalizada lowers the case only of the kinds that
 * ignore case.
 */
#include "chave_pix.h"

#include "payment/cpf.h"

#include <QRegularExpression>

namespace ChavePix {

namespace {

bool casa(const QString& texto, const char* padrao) {
    return QRegularExpression(QString::fromLatin1(padrao)).match(texto).hasMatch();
}

constexpr const char* kUuid =
    "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$";

}  // namespace

QString Problema(const QString& chave) {
    // The digit count picks the kind: 11 digits means a CPF, 14 a CNPJ, and any other all-digit
    // text is refused. A CPF written with dots or dashes falls through to the last message.
    if (casa(chave, "^[0-9]{11}$")) {
        return CpfValido(chave) ? QString()
                                : QStringLiteral("os dígitos verificadores do CPF não conferem");
    }
    if (casa(chave, "^[0-9]{14}$")) {
        return CnpjValido(chave) ? QString()
                                 : QStringLiteral("os dígitos verificadores do CNPJ não conferem");
    }
    if (casa(chave, "^[0-9]+$")) {
        return QStringLiteral("um CPF tem 11 dígitos e um CNPJ 14");
    }
    if (chave.startsWith(u'+')) {
        // The DDD is two digits from 1 to 9, followed by 9 and eight more digits: +5511987654321
        // passes, +551187654321 does not.
        return casa(chave, "^\\+55[1-9][1-9]9[0-9]{8}$")
                   ? QString()
                   : QStringLiteral(
                         "um celular é +55, o DDD e os 9 dígitos do número, sem "
                         "espaços (+5511987654321)");
    }
    if (chave.contains(u'@')) {
        return casa(chave, "^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}$") &&
                       chave.size() <= 77
                   ? QString()
                   : QStringLiteral(
                         "o e-mail não tem a forma nome@dominio.com.br (até 77 caracteres)");
    }
    if (casa(chave, kUuid)) {
        return {};
    }
    return QStringLiteral(
        "use um CPF ou CNPJ só com dígitos, um celular como +5511987654321, um e-mail ou uma "
        "chave aleatória (UUID)");
}

QString Normalizada(const QString& chave) {
    // A phone number, CPF or CNPJ is returned unchanged.
    return chave.contains(u'@') || casa(chave, kUuid) ? chave.toLower() : chave;
}

}  // namespace ChavePix
