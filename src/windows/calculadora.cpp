/*
 * A small calculator dialog wrapped around a Calculadora. Every on-screen button and every
 * accepted key ends in tecla, which passes one character to the calculator and then copies its
 * display text into the label. The buttons never take focus and are never auto-default, so Return
 * and typed keys always reach keyPressEvent. Keys outside the accepted set fall back to QDialog's
 * own handling.
 */
#include "calculadora.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TfrmCalculadora::TfrmCalculadora(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint) {
    setWindowTitle("CALCULADORA");
    setStyleSheet(
        "QLabel#Visor { background: #0b1a2c; color: #7dffa1; font: bold 20pt; padding: 6px; }"
        "QPushButton { font: bold 14pt; min-width: 52px; min-height: 42px; }");
    Visor = new QLabel("0", this);
    // This object name is what ties the label to the "QLabel#Visor" rule in the style sheet.
    Visor->setObjectName("Visor");
    Visor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* grade = new QGridLayout(this);
    grade->addWidget(Visor, 0, 0, 1, 4);
    // The 18 keys go four to a row, at row 1 + i / 4 and column i % 4. For example, "C" is at
    // index 16, which gives row 5, column 0.
    const char* teclas[] = {"7", "8", "9", "/", "4", "5", "6", "*", "1",
                            "2", "3", "-", "0", ",", "=", "+", "C", "<"};
    int i = 0;
    for (const char* t : teclas) {
        auto* botao = new QPushButton(QString::fromLatin1(t), this);
        botao->setAutoDefault(false);
        // Focused or auto-default buttons would swallow Return or Space. Without them, Return
        // reaches keyPressEvent and becomes '='.
        botao->setFocusPolicy(Qt::NoFocus);
        // Only the first character of each label is sent, and every label is a single character.
        const QChar c = QChar::fromLatin1(t[0]);
        connect(botao, &QPushButton::clicked, this, [this, c] { tecla(c); });
        grade->addWidget(botao, 1 + i / 4, i % 4);
        ++i;
    }
}

void TfrmCalculadora::tecla(QChar c) {
    calculadora_.Tecla(c);
    Visor->setText(calculadora_.Visor());
}

void TfrmCalculadora::keyPressEvent(QKeyEvent* evento) {
    switch (evento->key()) {
        case Qt::Key_Escape:
            reject();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            tecla(u'=');
            return;
        case Qt::Key_Backspace:
            tecla(u'<');
            return;
        case Qt::Key_Delete:
            tecla(u'C');
            return;
        default:
            break;
    }
    const QString texto = evento->text();
    // The size check drops empty or multi-character text. A '.' is sent as ',', matching the comma
    // button, and every other accepted character, lowercase 'c' included, goes through unchanged.
    if (texto.size() == 1 && QString("0123456789,.+-*/=cC").contains(texto.at(0))) {
        tecla(texto.at(0) == u'.' ? QChar(u',') : texto.at(0));
        return;
    }
    QDialog::keyPressEvent(evento);
}
