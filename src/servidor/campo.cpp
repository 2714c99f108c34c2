/*
 * Converts a query column's QVariant into the forms the register reads. The declared type tipo_
 * decides whether a value counts as floating point. The variant's own runtime type then picks the
 * date, time or text handling.
 */
#include "campo.h"

#include "erro_banco.h"
#include "valores/formato_numero.h"

#include <cmath>

bool Campo::ehPontoFlutuante() const {
    const int id = tipo_.id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

QString Campo::AsString() const {
    if (valor_.isNull()) {
        return QString();
    }
    // This is decided by the declared type, not the variant's, so a floating column goes through
    // FloatToStr whatever type the driver stored.
    if (ehPontoFlutuante()) {
        return FloatToStr(valor_.toDouble());
    }
    switch (valor_.typeId()) {
        case QMetaType::QDate:
            return valor_.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QTime:
            return valor_.toTime().toString(QStringLiteral("HH:mm:ss"));
        case QMetaType::QDateTime: {
            const QDateTime dt = valor_.toDateTime();
            // A date-time at exactly midnight is shown as a date alone, so a date stored in a
            // date-time column reads like a DATE column.
            if (dt.time() == QTime(0, 0)) {
                return dt.toString(QStringLiteral("dd/MM/yyyy"));
            }
            return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        case QMetaType::QByteArray:
            return QString::fromUtf8(valor_.toByteArray());
        default:
            return valor_.toString();
    }
}

double Campo::AsFloat() const {
    if (valor_.isNull()) {
        return 0;
    }
    if (valor_.typeId() == QMetaType::QString || valor_.typeId() == QMetaType::QByteArray) {
        const QString texto = valor_.toString();
        if (auto v = LerNumeroTela(texto)) {
            return *v;
        }
        bool ok = false;
        const double v = texto.trimmed().toDouble(&ok);
        if (ok) {
            return v;
        }
        throw ErroBanco(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
    }
    return valor_.toDouble();
}

qint64 Campo::AsInteger() const {
    if (valor_.isNull()) {
        return 0;
    }
    // llround rounds floating values half away from zero, so 2.5 gives 3 and -2.5 gives -3.
    // Anything else must read as whole digits after trimming, so the text "2.5" throws.
    if (ehPontoFlutuante()) {
        return static_cast<qint64>(std::llround(valor_.toDouble()));
    }
    bool ok = false;
    const qint64 v = valor_.toString().trimmed().toLongLong(&ok);
    if (!ok) {
        throw ErroBanco(
            QStringLiteral("'%1' não é um valor inteiro válido").arg(valor_.toString()));
    }
    return v;
}

QDateTime Campo::AsDateTime() const {
    switch (valor_.typeId()) {
        case QMetaType::QDate:
            // A date becomes its midnight. A time alone gets the fixed day 1899-12-30 as its date
            // part.
            return valor_.toDate().startOfDay();
        case QMetaType::QTime:
            return QDateTime(QDate(1899, 12, 30), valor_.toTime());
        default:
            return valor_.toDateTime();
    }
}
