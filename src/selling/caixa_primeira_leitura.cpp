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
    const qint64 codfilial = SoNumeros(Sessao.CodFilial).toLongLong();
    const double quantidade = LerNumeroTela(RetiraPonto(Tela.EditNum15)).value_or(0);
    qryProduto.Close();
    qryProduto.SQL = QStringList{"select *, " + ConsultaProduto::kPrecoFaixa + " PrecoFaixa"} +
                     ConsultaProduto::PorCodigoDeBarras();
    qryProduto.ParamByName("codigo", codigo);
    qryProduto.ParamByName("quantidadeFaixa", quantidade > 0
                                                  ? QVariant(quantidade)
                                                  : QVariant(QMetaType::fromType<double>()));
    // The consumer customer and the way codes are looked up come from the register's branch's
    // parameters, as the usual opening takes them.
    const bool balancaPesa = LePesoDaBalanca && !Estado.QuantidadeDigitada;
    const QDateTime agora = Agora();
    Query abre(conexao_);
    abre.SQL =
        QStringList{"insert into pedido (dtpedido,hrpedido,codcli)", " select :dia, :hora,",
                    "  coalesce((select CodCliConsumidor from cadparametos",
                    "   where codfilial = :codfilial), 0) from dual",
                    " where exists (select 1 from (select cadprod.und"} +
        ConsultaProduto::PorCodigoDeBarras() +
        QStringList{") achado", balancaPesa ? " where " + ConsultaProduto::kNaoPesado : QString(),
                    ")", " and not exists (select 1 from cadparametos where codfilial = :codfilial",
                    "  and CodProdNFe = 'R')"};
    abre.ParamByName("dia", agora.date());
    abre.ParamByName("hora", agora.time());
    abre.ParamByName("codigo", codigo);
    abre.ParamByName("codfilial", codfilial);
    Query aberta(conexao_);
    aberta.SQL = QStringList{"select row_count() abertas, last_insert_id() numped"};

    qryParametros.Close();
    LeConfiguracoes(conexao_, codfilial, {&qryParametros, &qryProduto}, {&abre, &aberta});
    parametrosLidos_ = emLeitura_;
    parametrosDaVenda_ = true;
    if (aberta.Active() && aberta.FieldByName("abertas").AsInteger() == 1) {
        preparaVendaNova();
        vendaAberta(aberta.FieldByName("numped").AsString().toLongLong());
    }
    return qryProduto.Active();
}
