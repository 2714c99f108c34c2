/*
 * Keeps each child's design rectangle and font size. When the size changes, it scales all of them
 * by one factor and centres the design within the new area.
 */
#include "escala_proporcional.h"

#include <QWidget>
#include <cmath>

void EscalaProporcional::Posiciona(QWidget* filho, QRect retangulo, int pixelsFonte) {
    // Aplica always works from the stored design values, never from current geometry, so repeated
    // resizes do not accumulate rounding. A font size of 0 leaves the font alone.
    filhos_.insert(filho, {retangulo, pixelsFonte});
    filho->setGeometry(retangulo);
    if (pixelsFonte > 0) {
        QFont f = filho->font();
        f.setPixelSize(pixelsFonte);
        filho->setFont(f);
    }
}

void EscalaProporcional::Aplica(QSize atual) {
    // The smaller ratio keeps proportions: an 800×600 design in 1000×600 gives factor 1, dx 100
    // and dy 0.
    fator_ = std::min(atual.width() / double(projeto_.width()),
                      atual.height() / double(projeto_.height()));
    const double dx = (atual.width() - projeto_.width() * fator_) / 2;
    const double dy = (atual.height() - projeto_.height() * fator_) / 2;
    for (auto it = filhos_.cbegin(); it != filhos_.cend(); ++it) {
        const QRect r = it.value().retangulo;
        it.key()->setGeometry(
            int(std::lround(dx + r.x() * fator_)), int(std::lround(dy + r.y() * fator_)),
            int(std::lround(r.width() * fator_)), int(std::lround(r.height() * fator_)));
        if (it.value().pixelsFonte > 0) {
            QFont f = it.key()->font();
            // Scaled fonts never go below 6 pixels.
            f.setPixelSize(std::max(6, int(std::lround(it.value().pixelsFonte * fator_))));
            it.key()->setFont(f);
        }
    }
}
