#pragma once

#include <QValidator>

class QLineEdit;

// Keeps a text field in upper (or lower) case as the person types, before the text changes, so
// that everything that follows the field sees the converted text only.
class CaixaLetras : public QValidator {
public:
    enum class Modo { Maiusculas, Minusculas };
    CaixaLetras(Modo modo, QObject* pai) : QValidator(pai), modo_(modo) {}
    State validate(QString& texto, int&) const override {
        texto = modo_ == Modo::Maiusculas ? texto.toUpper() : texto.toLower();
        return Acceptable;
    }
    static void Aplica(QLineEdit* campo, Modo modo);

private:
    Modo modo_;
};
