/*
 * Holds the product search window's state. Edit1Change starts a new search, and CarregaMais
 * appends the next page. Both go through LePagina, which reads one extra row to learn whether more
 * follow. Adota takes a first page read elsewhere. Escolhe checks the chosen row's price, puts its
 * barcode (or its reference) into the register's entry field, and reads the product through the
 * register's qryProdutoEscolhido.
 */
#include "consulta_produtos.h"

#include "caixa.h"
#include "registro/dialogos.h"
#include "valores/texto.h"

ConsultaProdutos::ConsultaProdutos(Caixa& caixa)
    : caixa_(caixa), resultado_(caixa.ConexaoDeLeitura()), parametros_(caixa.ConexaoDeLeitura()) {
    parametros_.SQL = QStringList{"select * from cadparametos"};
}

void ConsultaProdutos::Edit1Change(const QString& texto) {
    texto_ = texto;
    linhas_.clear();
    carregaPagina();
}

void ConsultaProdutos::Adota(const QString& texto, Pagina primeira) {
    resultado_.Close();
    texto_ = texto;
    linhas_ = std::move(primeira.linhas);
    temMais_ = primeira.temMais;
}

bool ConsultaProdutos::CarregaMais() {
    if (!temMais_) {
        return false;
    }
    carregaPagina();
    return true;
}

// The code after the description makes the order total, so that pages neither repeat nor skip
// products of the same description. The page's codes are chosen first from the search index alone
// (description, code and the filtered columns, in the list's order), so a filter matching few
// products reads the index instead of the table, and only the page's rows are read whole.
ConsultaProdutos::Pagina ConsultaProdutos::LePagina(Query& query, const QString& texto,
                                                    qint64 inicio) {
    query.Close();
    query.SQL = QStringList{
        "select cadprod.codprod,cadprod.descricao,cadprod.qtestoque,cadprod.und, "
        "qtestoque,cadprod.punit,",
        " cadprod.ean13,cadprod.prvarejo,cadprod.referencia,cadmarcas.marca",
        " from (select codprod from cadprod",
        "  where (descricao like :texto ESCAPE '!' or ean13 like :texto ESCAPE '!')",
        "  and Excluido='N' and foradelinha='N'",
        "  order by descricao, codprod",
        "  limit :limite offset :inicio) pagina",
        " join cadprod on cadprod.codprod = pagina.codprod",
        " left join cadmarcas on cadprod.CodMarca = cadmarcas.codmarca",
        " order by cadprod.descricao, cadprod.codprod"};
    query.ParamByName("texto", PadraoContem(texto));
    // Asks for one row more than a page: TamanhoPagina + 1 = 201, so at most 200 are kept.
    query.ParamByName("limite", TamanhoPagina + 1);
    query.ParamByName("inicio", inicio);
    query.Open();
    Pagina pagina;
    for (query.First(); !query.Eof() && pagina.linhas.size() < size_t(TamanhoPagina);
         query.Next()) {
        pagina.linhas.push_back(
            {query.FieldByName("codprod").AsString(), query.FieldByName("referencia").AsString(),
             query.FieldByName("marca").AsString(), query.FieldByName("ean13").AsString(),
             query.FieldByName("descricao").AsString(), query.FieldByName("qtestoque").AsString(),
             query.FieldByName("punit").AsFloat()});
    }
    // If 201 rows came back, temMais is true; with 200 or fewer, this was the last page.
    pagina.temMais = query.RecordCount() > TamanhoPagina;
    // Rewinds so that Resultado() shows the page from its first row.
    query.First();
    return pagina;
}

// The rows after those already listed.
void ConsultaProdutos::carregaPagina() {
    // The offset is the number of rows already listed: after two pages, the next read starts at
    // 400.
    Pagina pagina = LePagina(resultado_, texto_, static_cast<qint64>(linhas_.size()));
    linhas_.insert(linhas_.end(), std::make_move_iterator(pagina.linhas.begin()),
                   std::make_move_iterator(pagina.linhas.end()));
    temMais_ = pagina.temMais;
}

bool ConsultaProdutos::Escolhe(int linha) {
    if (linha < 0 || linha >= static_cast<int>(linhas_.size())) {
        return false;
    }
    const Linha& escolhida = linhas_.at(static_cast<size_t>(linha));
    // The parameters are read again on each choice, so a changed CodProdNFe takes effect at once.
    parametros_.Close();
    parametros_.Open();
    // A price of zero or less refuses the choice before the register's entry field is changed.
    if (escolhida.punit <= 0) {
        caixa_.dialogos().Mensagem("Atenção", "Produto sem preço de venda", Icone::Erro);
        return false;
    }
    caixa_.Tela.Edit1 = escolhida.ean13;
    // With CodProdNFe "R", a reference longer than 3 characters after trimming replaces the
    // barcode. For example, " AB12 " has 4 characters and is used.
    if (parametros_.FieldByName("CodProdNFe").AsString() == "R" &&
        escolhida.referencia.trimmed().size() > 3) {
        caixa_.Tela.Edit1 = escolhida.referencia;
    }
    Query& devolucao = caixa_.qryProdutoEscolhido;
    devolucao.Close();
    // The product is read by its codprod, whatever text was put in Edit1.
    devolucao.ParamByName("codprod", escolhida.codprod);
    caixa_.Le(devolucao);
    return true;
}

void ConsultaProdutos::btnSairClick() {
    // Leaving the window marks the search as not confirmed.
    caixa_.Estado.PesquisaConfirmada = false;
}
