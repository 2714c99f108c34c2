/*
 * Paints up to seven item panels stacked over the widget's height, scrolls them with the wheel and
 * moves the highlight with a click. Mostra stores a copy of the items, highlights the last one and
 * scrolls so that the last panels show. paintEvent reads topo_ (the item in the first panel) and
 * atual_ (the shaded item) to choose what each panel shows. mousePressEvent and wheelEvent change
 * those two fields and repaint, and a right click also emits menuPedido with the screen position.
 */
#include "grade_itens.h"

#include "valores/formato_numero.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

GradeItens::GradeItens(QWidget* pai) : QWidget(pai) {
    setObjectName("DBCtrlGrid1");
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradeItens::Mostra(const std::vector<ListaItens::Item>& itens) {
    itens_ = itens;
    atual_ = static_cast<int>(itens_.size()) - 1;
    // With 10 items topo_ is 10 - 7 = 3, so items 3 to 9 fill the panels; with 5 items it is 0 and
    // the last two panels stay empty.
    topo_ = std::max(0, static_cast<int>(itens_.size()) - LinhasVisiveis);
    update();
}

int GradeItens::primeiraVisivel() const {
    return topo_;
}

QStringList GradeItens::TextoPainel(int indice) const {
    // at() throws std::out_of_range for an index outside the list; paintEvent only passes indices
    // below the size.
    const auto& item = itens_.at(indice);
    // Weighed quantities show their grams ("0,750"), never the fifteen digits of a division.
    return {FormatFloat("000", item.linha), item.descricao,
            QuantidadeNaTela(item.qt, item.und) + " X " + FormatFloat("##,##0.00", item.punit),
            "SUB-TOTAL: " + FormatFloat("##,##0.00", item.vlliq)};
}

void GradeItens::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor("#0b1a2c"));
    // A fractional height lets seven panels fill the widget exactly; at 350 pixels each panel is
    // 50.
    const double altura = height() / double(LinhasVisiveis);
    QFont fonte = font();
    for (int i = 0; i < LinhasVisiveis; ++i) {
        const int indice = topo_ + i;
        const QRectF painel(0, i * altura, width(), altura);
        p.setPen(QColor("#24456d"));
        p.drawLine(painel.bottomLeft(), painel.bottomRight());
        // Panels past the last item still get their separator line, but no text.
        if (indice >= static_cast<int>(itens_.size())) {
            continue;
        }
        if (indice == atual_) {
            p.fillRect(painel.adjusted(0, 0, 0, -1), QColor("#1c3d66"));
        }
        const QStringList texto = TextoPainel(indice);
        // For a 50-pixel panel the margin is 6, the number box is 60 wide and 38 tall, and the
        // bold font is 17 pixels.
        const double margem = altura * 0.12;
        const QRectF numero(painel.left() + margem, painel.top() + margem, altura * 1.2,
                            altura - 2 * margem);
        fonte.setPixelSize(std::max(8, int(altura * 0.34)));
        fonte.setBold(true);
        p.setFont(fonte);
        p.setPen(QColor("#ffd75e"));
        p.drawText(numero, Qt::AlignCenter, texto[0]);
        const QRectF linha1(numero.right() + margem, painel.top() + margem,
                            painel.width() - numero.width() - 3 * margem, altura / 2 - margem);
        // The second line sits half a panel lower, less the margin, so the two text lines share
        // the panel.
        const QRectF linha2 = linha1.translated(0, altura / 2 - margem);
        p.setPen(QColor("#f2f5f8"));
        p.drawText(linha1, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(texto[1], Qt::ElideRight, int(linha1.width())));
        fonte.setBold(false);
        fonte.setPixelSize(std::max(8, int(altura * 0.3)));
        p.setFont(fonte);
        p.setPen(QColor("#a9c6ea"));
        p.drawText(linha2, Qt::AlignLeft | Qt::AlignVCenter, texto[2]);
        // The same rectangle is drawn into twice: quantity and price on the left, subtotal on the
        // right.
        p.drawText(linha2, Qt::AlignRight | Qt::AlignVCenter, texto[3]);
    }
}

void GradeItens::mousePressEvent(QMouseEvent* evento) {
    const double altura = height() / double(LinhasVisiveis);
    // With 50-pixel panels and topo_ 3, a click at y 120 falls in row 2, which is item 5. A click
    // on an empty panel leaves atual_ as it was, but a right click there still emits the menu.
    const int indice = topo_ + int(evento->position().y() / altura);
    if (indice >= 0 && indice < static_cast<int>(itens_.size())) {
        atual_ = indice;
        update();
    }
    if (evento->button() == Qt::RightButton) {
        emit menuPedido(evento->globalPosition().toPoint());
    }
}

void GradeItens::wheelEvent(QWheelEvent* evento) {
    // Only the sign counts: every upward turn scrolls one item toward the start and every downward
    // turn one toward the end, whatever the size of the delta.
    const int passo = evento->angleDelta().y() > 0 ? -1 : 1;
    const int maximo = std::max(0, static_cast<int>(itens_.size()) - LinhasVisiveis);
    // With fewer than seven items the maximum is 0, so the wheel never scrolls.
    topo_ = std::clamp(topo_ + passo, 0, maximo);
    update();
}
