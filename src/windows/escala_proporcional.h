#pragma once

#include <QHash>
#include <QRect>
#include <QSize>

class QWidget;

// Proportional scaling of a window laid out for one design size: every child keeps its design
// rectangle and font size, multiplied by the same factor, and the layout is centred.
class EscalaProporcional {
public:
    explicit EscalaProporcional(QSize projeto) : projeto_(projeto) {}
    // Places a child at its design rectangle with its design font size in pixels.
    void Posiciona(QWidget* filho, QRect retangulo, int pixelsFonte = 0);
    // Applies the factor for the window's current size.
    void Aplica(QSize atual);
    double Fator() const { return fator_; }

private:
    struct Projeto {
        QRect retangulo;
        int pixelsFonte;
    };
    QSize projeto_;
    QHash<QWidget*, Projeto> filhos_;
    double fator_ = 1;
};
