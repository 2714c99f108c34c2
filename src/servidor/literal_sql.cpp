/*
 * Writes one value as the text the server reads in its place when values are written into a
 * statement. nulo first decides what counts as null, checking the value's own type. LiteralSql
 * then picks a form by type: digits for integers and booleans, a double marked with an exponent,
 * quoted date and time texts, and for every other type a quoted text. That text is escaped by the
 * link's client library, or has its quotes doubled when there is no link.
 */
#include "literal_sql.h"

#include "ligacao_servidor.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace {

// What the driver binds as null: no value, or a null text, date or time.
bool nulo(const QVariant& valor) {
    // A variant with no value is null whatever its type. A valid variant can still hold a null
    // QString, QByteArray, QDate, QTime or QDateTime, so those are checked by type below.
    if (valor.isNull()) {
        return true;
    }
    switch (valor.typeId()) {
        case QMetaType::QString:
            return valor.toString().isNull();
        case QMetaType::QByteArray:
            return valor.toByteArray().isNull();
        case QMetaType::QDate:
            return valor.toDate().isNull();
        case QMetaType::QTime:
            return valor.toTime().isNull();
        case QMetaType::QDateTime:
            return valor.toDateTime().isNull();
        // Numbers, booleans and every other type count as null only through the isNull test above.
        default:
            return false;
    }
}

}  // namespace

QString LiteralSql(const LigacaoServidor* ligacao, const QVariant& valor) {
    if (nulo(valor)) {
        return QStringLiteral("NULL");
    }
    switch (valor.typeId()) {
        case QMetaType::Bool:
            // Booleans are written as the integers 1 and 0.
            return valor.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return valor.toString();
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = valor.toDouble();
            // Infinities and NaN have no SQL literal, so they are written as NULL.
            if (!std::isfinite(d)) {
                return QStringLiteral("NULL");
            }
            // With an exponent the literal is a double, as a bound double is: the server computes
            // and rounds it the same way.
            QString texto = QString::number(d, 'g', QLocale::FloatingPointShortest);
            // Example: 2.5 prints as "2.5" and becomes "2.5e0", while 1e20 prints as "1e+20" and
            // is left as it is.
            if (!texto.contains(u'e')) {
                texto += QStringLiteral("e0");
            }
            return texto;
        }
        case QMetaType::QDate:
            return u'\'' + valor.toDate().toString(u"yyyy-MM-dd") + u'\'';
        case QMetaType::QTime:
            // Milliseconds are kept, so 09:05:03.250 is written '09:05:03.250'.
            return u'\'' + valor.toTime().toString(u"HH:mm:ss.zzz") + u'\'';
        case QMetaType::QDateTime:
            return u'\'' + valor.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz") + u'\'';
        default: {
            // A byte array is used as it stands; any other type goes through its text form encoded
            // as UTF-8.
            const QByteArray bytes = valor.typeId() == QMetaType::QByteArray
                                         ? valor.toByteArray()
                                         : valor.toString().toUtf8();
            if (ligacao == nullptr) {
                // With no link only single quotes are doubled, so it's becomes 'it''s';
                // backslashes pass through unchanged.
                return u'\'' + QString::fromUtf8(bytes).replace(u'\'', QStringLiteral("''")) +
                       u'\'';
            }
            return u'\'' + QString::fromUtf8(ligacao->Escapa(bytes)) + u'\'';
        }
    }
}
