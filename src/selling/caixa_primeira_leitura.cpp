// A sale's first scan in two round trips: the settings, the product and the sale's opening in the
// first, the item in the second (as on an open sale). The sale's row is written by the server only
// when the lookup finds a product the scan goes on to sell, so an unknown code opens nothing.
#include "caixa.h"
#include "configuracoes.h"
#include "consulta_produto.h"
#include "data/formato_numero.h"
#include "data/texto.h"

bool Caixa::primeiraLeitura(const QString& codigo) {
    if (EmContingencia() || !conexao_.ValoresNoTexto() || conexao_.EmTransacao() ||
        Estado.CupomAberto || codigo.isEmpty() || codigo != SoNumeros(codigo) ||
        codigo.toDouble() <= 0 || (MotivoCaixaFechado && MotivoCaixaFechado())) {
        return false;
    }
    const double quantidade = LerNumeroTela(RetiraPonto(Tela.EditNum15)).value_or(0);
    qryProduto.Close();
    qryProduto.SQL = QStringList{"select *, " + ConsultaProduto::kPrecoFaixa + " PrecoFaixa"} +
                     ConsultaProduto::PorCodigoDeBarras();
    qryProduto.ParamByName("codigo", codigo);
    qryProduto.ParamByName("quantidadeFaixa", quantidade > 0
                                                  ? QVariant(quantidade)
                                                  : QVariant(QMetaType::fromType<double>()));
    // The consumer customer and the way codes are looked up come from the row the register
    // reads of the parameters (qryParametros), as the usual opening takes them.
    const bool balancaPesa = LePesoDaBalanca && !Estado.QuantidadeDigitada;
    const QDateTime agora = Agora();
    Query abre(conexao_);
    abre.SQL =
        QStringList{"insert into pedido (dtpedido,hrpedido,codcli)", " select :dia, :hora,",
                    "  coalesce((select CodCliConsumidor from cadparametos limit 1), 0) from dual",
                    " where exists (select 1 from (select cadprod.und"} +
        ConsultaProduto::PorCodigoDeBarras() +
        QStringList{") achado", balancaPesa ? " where upper(trim(und)) <> 'KG'" : "", ")",
                    " and not exists (select 1 from (select CodProdNFe from cadparametos limit 1)",
                    "  parametros where CodProdNFe = 'R')"};
    abre.ParamByName("dia", agora.date());
    abre.ParamByName("hora", agora.time());
    abre.ParamByName("codigo", codigo);
    Query aberta(conexao_);
    aberta.SQL = QStringList{"select row_count() abertas, last_insert_id() numped"};

    qryParametros.Close();
    LeConfiguracoes(conexao_, SoNumeros(Sessao.CodFilial).toLongLong(),
                    {&qryParametros, &qryProduto}, {&abre, &aberta});
    parametrosLidos_ = emLeitura_;
    parametrosDaVenda_ = true;
    if (aberta.Active() && aberta.FieldByName("abertas").AsInteger() == 1) {
        preparaVendaNova();
        vendaAberta(aberta.FieldByName("numped").AsString().toLongLong());
    }
    return qryProduto.Active();
}
