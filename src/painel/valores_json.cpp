/*
 * Converts between the register's values and the dashboard's JSON texts: money to two-decimal
 * text, a column to money rounded to cents, an instant to ISO text, and a strict day text to a
 * date.
 */
#include "valores_json.h"

#include "servidor/campo.h"

#include <QRegularExpression>

QString ValorJson(Dinheiro valor) {
    const int64_t unidades = valor.Arredondado(2).Unidades();
    // The magnitude is negated in unsigned arithmetic, so even the most negative amount does not
    // overflow; the sign is put on the finished text alone, which keeps "-7.30" from becoming
    // "-7.-30".
    const uint64_t absoluto =
        unidades < 0 ? uint64_t(0) - static_cast<uint64_t>(unidades) : uint64_t(unidades);
    const uint64_t centavos = absoluto / 100;
    const QString texto = QStringLiteral("%1.%2")
                              .arg(centavos / 100)
                              .arg(static_cast<int>(centavos % 100), 2, 10, QChar(u'0'));
    return unidades < 0 ? u'-' + texto : texto;
}

Dinheiro DinheiroDoCampo(const Campo& campo) {
    return Dinheiro::DeDouble(campo.AsFloat()).Arredondado(2);
}

QString MomentoJson(const QDateTime& momento) {
    return momento.isValid() ? momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
}

QDate DiaDoTexto(const QString& texto) {
    static const QRegularExpression forma(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!forma.match(texto).hasMatch()) {
        return {};
    }
    return QDate::fromString(texto, Qt::ISODate);
}
