// A sale's first scan in two round trips: the settings, the product and the sale's opening in the
// first, the item in the second (as on an open sale). The sale's row is written by the server only
// when the lookup finds a product the scan goes on to sell, so an unknown code opens nothing. The
// opening is one transaction with the register's row of the sale and its key: a cut round trip
// leaves the opening in doubt, and the key, looked up later, gives the sale it opened.
#include "caixa.h"
#include "configuracoes.h"
#include "consulta_produto.h"
#include "servidor/comando_feito.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"
#include "vendas_do_caixa.h"

bool Caixa::primeiraLeitura(const QString& codigo) {
    // A cluster node may roll the batch's own transaction back half-way and run the rest outside
    // it: there the sale opens the usual way, in a transaction the connection guards. Whether the
    // server is a cluster's node is known once connected (a register that started without the
    // server has not been yet).
    if (EmContingencia() || !conexao_.ValoresNoTexto() || conexao_.EmTransacao() ||
        !conexao_.Connected() || conexao_.NoCluster() || Estado.CupomAberto || codigo.isEmpty() ||
        codigo != SoNumeros(codigo) || codigo.toDouble() <= 0 || semRegistroDeVendas_ ||
        (MotivoCaixaFechado && MotivoCaixaFechado())) {
        return false;
    }
    if (retomaAberturaEmDuvida()) {
        return false;  // the scan goes on, on the sale a cut opening had opened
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
    Query inicio(conexao_), guarda(conexao_), registra(conexao_), aberta(conexao_), fim(conexao_);
    inicio.SQL = QStringList{"start transaction"};
    VendasDoCaixa::ConsultaGuardaInsercao(guarda);
    const QString chave = ComandoFeito::NovaChave();
    VendasDoCaixa::ConsultaRegistraInserida(
        registra, codfilial, SoNumeros(Sessao.CodCaixa).toLongLong(), agora, chave, Maquina);
    VendasDoCaixa::ConsultaInserida(aberta);
    fim.SQL = QStringList{"commit"};

    qryParametros.Close();
    aberturaEmDuvida_ = chave;  // until the reply says what the server did
    const bool inteira = LeConfiguracoes(conexao_, codfilial, {&qryParametros, &qryProduto},
                                         {&inicio, &abre, &guarda, &registra, &aberta, &fim});
    aberturaEmDuvida_.clear();  // a reply came: opened, or (refused whole) rolled back
    parametrosLidos_ = emLeitura_;
    parametrosDaVenda_ = true;
    if (!inteira) {
        // A statement refused, the COMMIT itself perhaps (a write conflict on a cluster): the
        // opening the batch read was rolled back with it, and the scan opens the sale the usual
        // way. A database without the register's record of its sales (or of their machine) does so
        // from now on.
        semRegistroDeVendas_ =
            !VendasDoCaixa::TemTabela(conexao_) || !VendasDoCaixa::TemMaquina(conexao_);
    } else if (aberta.FieldByName("abertas").AsInteger() == 1) {
        preparaVendaNova();
        vendaAberta(aberta.FieldByName("numped").AsString().toLongLong());
    }
    return qryProduto.Active();
}
