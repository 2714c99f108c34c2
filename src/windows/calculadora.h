#pragma once

#include "selling/calculadora.h"

#include <QDialog>

class QLabel;

// The pop-up calculator of F1 ("CALCULADORA"): typed keys and its own buttons; Esc closes it.
class TfrmCalculadora : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalculadora(QWidget* pai = nullptr);
    QLabel* Visor;

protected:
    void keyPressEvent(QKeyEvent* tecla) override;

private:
    void tecla(QChar c);
    Calculadora calculadora_;
};
