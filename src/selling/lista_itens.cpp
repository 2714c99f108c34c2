/*
 * Mirrors the open sale's items, from pedidoitens joined with cadprod, into an in-memory list, a
 * line index, a running total and an item count, and writes the total and count labels on the sale
 * screen. Abrir points the query at a sale, and mostraLinhas rebuilds everything from the query's
 * rows. Acrescenta and Retira patch the list for one insert or delete and return false when the
 * caller must reload with Soma. Carrega fills the list from rows held elsewhere.
 */
#include "lista_itens.h"

#include "tela_venda.h"
#include "valores/formato_numero.h"

#include <algorithm>

ListaItens::ListaItens(Conexao& conexao) : query_(conexao), contagem_(conexao) {}

void ListaItens::AbrirVazia(const QString& numPed, TelaVenda& tela) {
    Abrir(numPed, tela, false);
}

void ListaItens::Abrir(const QString& numPed, TelaVenda& tela) {
    Abrir(numPed, tela, true);
}

void ListaItens::Abrir(const QString& numPed, TelaVenda& tela, bool lerDoBanco) {
    numPed_ = numPed;
    query_.Close();
    // The sale number is concatenated into the text, so numPed must be the bare number. The query
    // is only prepared here; Soma opens it.
    query_.SQL = QStringList{
        "select pedidoitens.coditem, pedidoitens.numped, cadprod.descricao, cadprod.und, "
        "pedidoitens.qt,",
        "pedidoitens.punit, pedidoitens.vlliq, pedidoitens.codprod  FROM pedidoitens, cadprod",
        "where pedidoitens.codprod = cadprod.codprod",
        "and pedidoitens.numped=" + numPed,
        "order by pedidoitens.coditem",
    };
    if (lerDoBanco) {
        Soma(tela);
        return;
    }
    // A new sale skips the database: an empty row set clears the list and shows a zero count.
    Carrega({}, tela);
}

void ListaItens::Soma(TelaVenda& tela) {
    query_.Close();
    // The list is emptied before Open, so a failing Open leaves no stale rows.
    itens_.clear();
    indice_.clear();
    query_.Open();
    qryItensPedidoAfterOpen(tela);
}

void ListaItens::Fechar(TelaVenda& tela) {
    query_.Close();
    itens_.clear();
    indice_.clear();
    quantidade_ = 0;
    tela.lblQtItens = TelaVenda{}.lblQtItens;
}

void ListaItens::Carrega(std::vector<std::vector<QVariant>> linhas, TelaVenda& tela) {
    query_.Carrega({"coditem", "numped", "descricao", "und", "qt", "punit", "vlliq", "codprod"},
                   std::move(linhas));
    mostraLinhas(tela);
    quantidade_ = static_cast<qint64>(itens_.size());
    tela.lblQtItens = "Total de Itens: " + FormatFloat("00", double(quantidade_));
}

void ListaItens::qryItensPedidoAfterOpen(TelaVenda& tela) {
    mostraLinhas(tela);
    contagem_.Close();
    // The count comes from pedidoitens alone, not from the join, so it can exceed the rows shown
    // when an item's product is absent from cadprod.
    contagem_.SQL = QStringList{"Select count(*) qt from pedidoitens where numped = " + numPed_};
    contagem_.Open();
    quantidade_ = contagem_.FieldByName("qt").AsInteger();
    tela.lblQtItens = "Total de Itens: " + FormatFloat("00", double(quantidade_));
}

void ListaItens::mostraLinhas(TelaVenda& tela) {
    // Line numbers restart at 1 in coditem order. Each row also adds one index entry, and its
    // vlliq is summed as Dinheiro rather than as doubles.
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
    // Leaves the current row on the last item instead of past the end.
    query_.Last();
}

bool ListaItens::Retira(qint64 coditem, TelaVenda& tela) {
    const auto it = std::find_if(itens_.begin(), itens_.end(),
                                 [coditem](const Item& item) { return item.coditem == coditem; });
    if (!query_.Active() || it == itens_.end()) {
        return false;
    }
    itens_.erase(it);
    // Numbered, indexed and summed again as a reload would.
    indice_.clear();
    total_ = Dinheiro();
    int linha = 0;
    for (Item& item : itens_) {
        item.linha = ++linha;
        indice_.push_back(
            {QString::number(item.codprod), QString::number(linha), QString::number(item.coditem)});
        total_ += Dinheiro::DeDouble(item.vlliq);
    }
    // The count follows pedidoitens, from which the caller's delete removed one row.
    --quantidade_;
    tela.lblTotal = FormatFloat("##,##0.00", total_.ParaDouble());
    tela.lblQtItens = "Total de Itens: " + FormatFloat("00", double(quantidade_));
    return true;
}

void ListaItens::LeituraDoItem(Query& novo, int numitem) const {
    novo.Close();
    // Only prepares the statement; the caller opens it. numped is bound as a number, so a
    // non-numeric numPed_ binds 0.
    novo.SQL = QStringList{
        "select pedidoitens.coditem, pedidoitens.numped, cadprod.descricao, cadprod.und, "
        "pedidoitens.qt,",
        "pedidoitens.punit, pedidoitens.vlliq, pedidoitens.codprod  FROM pedidoitens, cadprod",
        "where pedidoitens.codprod = cadprod.codprod",
        "and pedidoitens.numped=:numped",
        "and pedidoitens.numitem=:numitem",
        "order by pedidoitens.coditem"};
    novo.ParamByName("numped", numPed_.toLongLong());
    novo.ParamByName("numitem", numitem);
}

bool ListaItens::Acrescenta(const Query& novo, TelaVenda& tela) {
    if (!query_.Active() || !novo.Active()) {
        return false;
    }
    // Only a single new row whose coditem exceeds the last one would sort to the end under "order
    // by coditem". After 41, item 42 becomes line n+1, while 40 returns false. An empty list
    // accepts any coditem.
    if (novo.RecordCount() != 1 ||
        (!itens_.empty() && novo.FieldByName("coditem").AsInteger() <= itens_.back().coditem)) {
        return false;  // not the plain case of a new last row: the list is read again
    }
    const int linha = static_cast<int>(itens_.size()) + 1;
    const Item item{linha,
                    novo.FieldByName("coditem").AsInteger(),
                    novo.FieldByName("descricao").AsString(),
                    novo.FieldByName("und").AsString(),
                    novo.FieldByName("qt").AsString(),
                    novo.FieldByName("punit").AsFloat(),
                    novo.FieldByName("vlliq").AsFloat(),
                    novo.FieldByName("codprod").AsInteger()};
    indice_.push_back(
        {QString::number(item.codprod), QString::number(linha), QString::number(item.coditem)});
    total_ += Dinheiro::DeDouble(item.vlliq);
    itens_.push_back(item);
    // The count grows by one, matching the single row the insert added.
    ++quantidade_;
    tela.lblTotal = FormatFloat("##,##0.00", total_.ParaDouble());
    tela.lblQtItens = "Total de Itens: " + FormatFloat("00", double(quantidade_));
    return true;
}
