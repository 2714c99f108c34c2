#pragma once

#include "selling/lista_itens.h"

#include <QWidget>
#include <vector>

// The item list of the sale window: seven panels, one per item, the newest shown.
// Each panel: line number ("000"), description, quantity "X" unit price, "SUB-TOTAL:" value.
class GradeItens : public QWidget {
    Q_OBJECT
public:
    static constexpr int LinhasVisiveis = 7;
    explicit GradeItens(QWidget* pai = nullptr);

    void Mostra(const std::vector<ListaItens::Item>& itens);
    // The item under the cursor (the last one after every refresh); -1 when the list is empty.
    int Atual() const { return atual_; }
    const std::vector<ListaItens::Item>& Itens() const { return itens_; }
    // The text of a panel as painted, for tests and accessibility.
    QStringList TextoPainel(int indice) const;

signals:
    void menuPedido(const QPoint& posicaoGlobal);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void wheelEvent(QWheelEvent* evento) override;

private:
    int primeiraVisivel() const;
    std::vector<ListaItens::Item> itens_;
    int atual_ = -1;
    int topo_ = 0;
};
