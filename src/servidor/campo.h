#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

// One column of the current row of a query, read the ways the register reads its fields.
class Campo {
public:
    Campo(QVariant valor, QMetaType tipo) : valor_(std::move(valor)), tipo_(tipo) {}

    bool IsNull() const { return valor_.isNull(); }
    // Integer columns give their digits, floating-point ones their shortest general form with a
    // decimal comma ("2,5"), dates "dd/mm/yyyy", times "hh:mm:ss", nulls the empty text.
    QString AsString() const;
    // Null gives 0; a text is read in screen notation, then with a decimal point. Throws ErroBanco
    // when the value is not a number.
    double AsFloat() const;
    qint64 AsInteger() const;
    QDateTime AsDateTime() const;
    const QVariant& AsVariant() const { return valor_; }

private:
    bool ehPontoFlutuante() const;
    QVariant valor_;
    QMetaType tipo_;
};
