#pragma once

#include <QString>

// A pocket calculator: digits, the decimal comma, + - * /, = and C. Operations run left to right
// as on a pocket calculator; the display uses the decimal comma.
class Calculadora {
public:
    // One key: '0'-'9', ',', '+', '-', '*', '/', '=', 'C' (clear), '<' (backspace).
    void Tecla(QChar tecla);
    const QString& Visor() const { return visor_; }

private:
    void aplica();
    double acumulado_ = 0;
    QChar operador_;
    bool novaEntrada_ = true;
    bool erro_ = false;
    QString visor_ = QStringLiteral("0");
};
