#include "consulta_produtos.h"

#include "busca_cliente.h"
#include "caixa.h"
#include "data/dialogos.h"

ConsultaProdutos::ConsultaProdutos(Caixa& caixa)
    : caixa_(caixa), resultado_(caixa.conexao()), parametros_(caixa.conexao()) {
    parametros_.SQL = QStringList{"select * from cadparametos"};
}

void ConsultaProdutos::Edit1Change(const QString& texto) {
    texto_ = texto;
    linhas_.clear();
    carregaPagina();
}

bool ConsultaProdutos::CarregaMais() {
    if (!temMais_) {
        return false;
    }
    carregaPagina();
    return true;
}

// The rows after those already listed. The code after the description makes the order total,
// so that pages neither repeat nor skip products of the same description. The page's codes are
// chosen first from the search index alone (description, code and the filtered columns, in the
// list's order), so a filter matching few products reads the index instead of the table, and
// only the page's rows are read whole.
void ConsultaProdutos::carregaPagina() {
    resultado_.Close();
    resultado_.SQL = QStringList{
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
    resultado_.ParamByName("texto", PadraoContem(texto_));
    resultado_.ParamByName("limite", TamanhoPagina + 1);
    resultado_.ParamByName("inicio", static_cast<qlonglong>(linhas_.size()));
    resultado_.Open();
    int lidas = 0;
    for (resultado_.First(); !resultado_.Eof() && lidas < TamanhoPagina; resultado_.Next()) {
        linhas_.push_back({resultado_.FieldByName("codprod").AsString(),
                           resultado_.FieldByName("referencia").AsString(),
                           resultado_.FieldByName("marca").AsString(),
                           resultado_.FieldByName("ean13").AsString(),
                           resultado_.FieldByName("descricao").AsString(),
                           resultado_.FieldByName("qtestoque").AsString(),
                           resultado_.FieldByName("punit").AsFloat()});
        ++lidas;
    }
    temMais_ = resultado_.RecordCount() > TamanhoPagina;
    resultado_.First();
}

bool ConsultaProdutos::Escolhe(int linha) {
    if (linha < 0 || linha >= static_cast<int>(linhas_.size())) {
        return false;
    }
    const Linha& escolhida = linhas_.at(static_cast<size_t>(linha));
    parametros_.Close();
    parametros_.Open();
    if (escolhida.punit <= 0) {
        caixa_.dialogos().Mensagem("Atenção", "Produto sem preço de venda", Icone::Erro);
        return false;
    }
    caixa_.Tela.Edit1 = escolhida.ean13;
    if (parametros_.FieldByName("CodProdNFe").AsString() == "R" &&
        escolhida.referencia.trimmed().size() > 3) {
        caixa_.Tela.Edit1 = escolhida.referencia;
    }
    Query& devolucao = caixa_.qryProdutoEscolhido;
    devolucao.Close();
    devolucao.ParamByName("codprod", escolhida.codprod);
    devolucao.Open();
    return true;
}

void ConsultaProdutos::btnSairClick() {
    caixa_.Estado.PesquisaConfirmada = false;
}
