#pragma once

#include "servidor/query.h"
#include "valores/dinheiro.h"

#include <QString>
#include <vector>

struct TelaVenda;

// The item list of the open sale: its query, the line numbers, the running total and the count.
class ListaItens {
public:
    // One row of the line index: the line number as the cashier sees it, and the item behind it.
    struct LinhaIndice {
        QString codprod;
        QString linha;
        QString coditem;
    };
    // One row as the list shows it.
    struct Item {
        int linha;
        qint64 coditem;
        QString descricao;
        QString und;
        QString qt;  // the quantity's general form ("2,5")
        double punit;
        double vlliq;
        qint64 codprod;
    };

    explicit ListaItens(Conexao& conexao);

    // Points the list at a sale and opens it (qryItensPedidoAfterOpen runs).
    void Abrir(const QString& numPed, TelaVenda& tela);
    // The same for a sale just opened, which has no items yet: nothing to read.
    void AbrirVazia(const QString& numPed, TelaVenda& tela);
    // Closes and opens the list again with the same sale.
    void Soma(TelaVenda& tela);
    // The read of the item just inserted (its numitem), as the list shows its rows.
    void LeituraDoItem(Query& novo, int numitem) const;
    // That item (read by `novo`) added at the end, as a reload would show it, without reading
    // the list and its count again; false when that is not the case (then Soma).
    bool Acrescenta(const Query& novo, TelaVenda& tela);
    // The item `coditem`, deleted by the command that calls, taken off the list as a reload
    // would show it; false when it is not on the list (then Soma).
    bool Retira(qint64 coditem, TelaVenda& tela);
    // The list from rows at hand instead of the database (selling through an outage), in the
    // columns of the sale's query: coditem, numped, descricao, und, qt, punit, vlliq, codprod.
    void Carrega(std::vector<std::vector<QVariant>> linhas, TelaVenda& tela);
    // The sale ended: the list empties and the screen shows no item count.
    void Fechar(TelaVenda& tela);
    bool Aberta() const { return query_.Active(); }

    const std::vector<Item>& Itens() const { return itens_; }
    const std::vector<LinhaIndice>& Indice() const { return indice_; }
    Dinheiro TotalCupom() const { return total_; }
    Query& qryItensPedido() { return query_; }

private:
    void Abrir(const QString& numPed, TelaVenda& tela, bool lerDoBanco);
    void qryItensPedidoAfterOpen(TelaVenda& tela);
    void mostraLinhas(TelaVenda& tela);

    Query query_;
    Query contagem_;
    QString numPed_;
    std::vector<Item> itens_;
    std::vector<LinhaIndice> indice_;
    Dinheiro total_;
    qint64 quantidade_ = 0;  // rows of the sale in pedidoitens (the count the label shows)
};
