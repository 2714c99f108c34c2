/*
 * Runs a left-to-right calculation from single keys. Tecla edits the display text until an
 * operator key comes, then aplica folds the display's number into acumulado_ with the pending
 * operator and writes the result back to the display. novaEntrada_ means the next digit starts a
 * new number, and erro_ blocks every key except C.
 */
#include "calculadora.h"

#include "valores/formato_numero.h"

#include <cmath>

void Calculadora::aplica() {
    const double atual = LerNumeroTela(visor_).value_or(0);
    if (operador_.isNull()) {
        acumulado_ = atual;
    } else if (operador_ == u'+') {
        acumulado_ += atual;
    } else if (operador_ == u'-') {
        acumulado_ -= atual;
    } else if (operador_ == u'*') {
        acumulado_ *= atual;
    } else if (operador_ == u'/') {
        // On division by zero, acumulado_ keeps its old value and only C resets the calculator.
        if (atual == 0) {
            erro_ = true;
            visor_ = QStringLiteral("Erro");
            return;
        }
        acumulado_ /= atual;
    }
    visor_ = FloatToStr(acumulado_);
}

void Calculadora::Tecla(QChar tecla) {
    if (tecla == u'C' || tecla == u'c') {
        *this = Calculadora();
        return;
    }
    if (erro_) {
        return;  // only C leaves an error
    }
    if (tecla.isDigit() || tecla == u',') {
        if (novaEntrada_) {
            visor_ = tecla == u',' ? QStringLiteral("0") : QString();
            novaEntrada_ = false;
        }
        if (tecla == u',' && visor_.contains(u',')) {
            return;
        }
        if (visor_ == u"0" && tecla != u',') {
            visor_.clear();
        }
        if (visor_.size() < 15) {
            visor_ += tecla;
        }
    } else if (tecla == u'<') {
        if (!novaEntrada_) {
            visor_.chop(1);
            if (visor_.isEmpty()) {
                visor_ = QStringLiteral("0");
            }
        }
    } else if (tecla == u'+' || tecla == u'-' || tecla == u'*' || tecla == u'/' || tecla == u'=') {
        // For "2 + 3 =": the + key applies with no operator, so acumulado_ becomes 2; the = key
        // applies +, giving 5. If + is pressed twice, the second press only replaces the operator.
        if (!novaEntrada_ || operador_.isNull()) {
            aplica();
        }
        operador_ = tecla == u'=' ? QChar() : tecla;
        novaEntrada_ = true;
    }
}
