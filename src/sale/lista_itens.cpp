/*
 * Reads one sale's items joined with their product's description and unit, in coditem order, into
 * a list numbered from 1. Each row also gets an index entry of product, line and coditem. The
 * rows' vlliq add up to the total, and a separate count query gives the item total; both are
 * written to the window's labels. Abrir sets the query for a sale, and Soma reads it again.
 */
#include "lista_itens.h"

#include "data/formato_numero.h"
#include "tela_venda.h"

ListaItens::ListaItens(Conexao& conexao) : query_(conexao), contagem_(conexao) {}

// numPed_ is kept for the count query, so Abrir must come before any Soma.
void ListaItens::Abrir(const QString& numPed, TelaVenda& tela) {
    numPed_ = numPed;
    query_.Close();
    query_.SQL = QStringList{
        "select pedidoitens.coditem, pedidoitens.numped, cadprod.descricao, cadprod.und, "
        "pedidoitens.qt,",
        "pedidoitens.punit, pedidoitens.vlliq, pedidoitens.codprod  FROM pedidoitens, cadprod",
        "where pedidoitens.codprod = cadprod.codprod",
        "and pedidoitens.numped=" + numPed,
        "order by pedidoitens.coditem",
    };
    Soma(tela);
}

void ListaItens::Soma(TelaVenda& tela) {
    query_.Close();
    itens_.clear();
    indice_.clear();
    query_.Open();
    qryItensPedidoAfterOpen(tela);
}

void ListaItens::Fechar() {
    query_.Close();
    itens_.clear();
    indice_.clear();
}

void ListaItens::qryItensPedidoAfterOpen(TelaVenda& tela) {
    indice_.clear();
    itens_.clear();
    total_ = Dinheiro();
    int linha = 0;
    for (query_.First(); !query_.Eof(); query_.Next()) {
        ++linha;
        const Item item{linha,
                        query_.FieldByName("coditem").AsInteger(),
                        query_.FieldByName("descricao").AsString(),
                        query_.FieldByName("und").AsString(),
                        query_.FieldByName("qt").AsString(),
                        query_.FieldByName("punit").AsFloat(),
                        query_.FieldByName("vlliq").AsFloat(),
                        query_.FieldByName("codprod").AsInteger()};
        indice_.push_back(
            {QString::number(item.codprod), QString::number(linha), QString::number(item.coditem)});
        total_ += Dinheiro::DeDouble(item.vlliq);
        itens_.push_back(item);
    }
    tela.lblTotal = FormatFloat("##,##0.00", total_.ParaDouble());
    // The cursor is left on the last row.
    query_.Last();

    // The item count comes from the server again rather than from the rows just read.
    contagem_.Close();
    contagem_.SQL = QStringList{"Select count(*) qt from pedidoitens where numped = " + numPed_};
    contagem_.Open();
    tela.lblQtItens = "Total de Itens: " + FormatFloat("00", contagem_.FieldByName("qt").AsFloat());
}
