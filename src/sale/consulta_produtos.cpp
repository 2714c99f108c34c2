#include "consulta_produtos.h"

#include "busca_cliente.h"
#include "caixa.h"
#include "data/dialogos.h"

ConsultaProdutos::ConsultaProdutos(Caixa& caixa)
    : caixa_(caixa), resultado_(caixa.conexao()), parametros_(caixa.conexao()) {
    parametros_.SQL = QStringList{"select * from cadparametos"};
}

void ConsultaProdutos::Edit1Change(const QString& texto) {
    resultado_.Close();
    resultado_.SQL = QStringList{
        "select cadprod.codprod,cadprod.descricao,cadprod.qtestoque,cadprod.und, "
        "qtestoque,cadprod.punit,",
        " cadprod.ean13,cadprod.prvarejo,cadprod.referencia,cadmarcas.marca",
        " from cadprod",
        " left join cadmarcas on cadprod.CodMarca = cadmarcas.codmarca",
        " where (cadprod.descricao like ",
        ":texto ESCAPE '!'",
        " or cadprod.ean13 like ",
        ":texto ESCAPE '!')",
        " and Excluido='N'",
        " and foradelinha='N'",
        " order by cadprod.descricao"};
    resultado_.ParamByName("texto", PadraoContem(texto));
    resultado_.Open();
}

bool ConsultaProdutos::Escolhe(int linha) {
    if (linha < 0 || linha >= resultado_.RecordCount()) {
        return false;
    }
    resultado_.First();
    for (int i = 0; i < linha; ++i) {
        resultado_.Next();
    }
    parametros_.Close();
    parametros_.Open();
    if (resultado_.FieldByName("punit").AsFloat() <= 0) {
        caixa_.dialogos().Mensagem("Atenção", "Produto sem preço de venda", Icone::Erro);
        return false;
    }
    caixa_.Tela.Edit1 = resultado_.FieldByName("ean13").AsString();
    const QString referencia = resultado_.FieldByName("referencia").AsString();
    if (parametros_.FieldByName("CodProdNFe").AsString() == "R" &&
        referencia.trimmed().size() > 3) {
        caixa_.Tela.Edit1 = referencia;
    }
    Query& devolucao = caixa_.qryProdutoEscolhido;
    devolucao.Close();
    devolucao.ParamByName("codprod", resultado_.FieldByName("codprod").AsString());
    devolucao.Open();
    return true;
}

void ConsultaProdutos::btnSairClick() {
    caixa_.Estado.PesquisaConfirmada = false;
}
