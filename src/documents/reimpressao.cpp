/*
 * Lists finished sales for a date range and prints one of them again. Each print command goes
 * through carrega. carrega sets the register's lblCOO and NumPedAtual, only then calls
 * Cupom.Query_Pedido, marks the receipt as a reprint and passes its contingency number. The
 * command closes qryPedido when it is done. BytesDoCupom follows the same path but puts the
 * register's screen state back, so a preview leaves the current sale untouched.
 */
#include "reimpressao.h"

#include "impressao_venda.h"
#include "previa/pos_previa.h"
#include "relatorio_vendas.h"
#include "selling/caixa.h"

Reimpressao::Reimpressao(Caixa& caixa, ImpressaoVenda& impressao)
    : qryLista(caixa.conexao()), caixa_(caixa), impressao_(impressao) {}

void Reimpressao::Pesquisa(const QDate& inicio, const QDate& fim) {
    qryLista.Close();
    // kProvisorio adds the contingency number as a column, so the list shows it beside each sale.
    qryLista.SQL = QStringList{"select pedido.numped,pedido.dtpedido,pedido.hrpedido, ",
                               "pedido.vltotal,pedido.vldesconto,pedido.vlliquido",
                               RelatorioVendas::kProvisorio,
                               " from pedido ",
                               "where pedido.dtpedido between ",
                               ":inicio",
                               " and ",
                               ":fim",
                               "and pedido.Estatistica='S'",
                               "and pedido.dtcancel is null",
                               "and pedido.vlliquido>0",
                               "order by pedido.numped desc"};
    qryLista.ParamByName("inicio", inicio);
    qryLista.ParamByName("fim", fim);
    qryLista.Open();
}

void Reimpressao::carrega(qint64 numped) {
    caixa_.Tela.lblCOO = QString::number(numped);
    caixa_.Estado.NumPedAtual = "0";
    impressao_.Cupom.Query_Pedido();
    impressao_.Cupom.Reimpressao = true;
    impressao_.Cupom.VendidaEmContingencia(provisorio(numped));
}

// The number the sale's first receipt printed when it was sold in contingency (empty otherwise).
QString Reimpressao::provisorio(qint64 numped) {
    Query q(caixa_.conexao());
    // min over the sale's contingency rows gives a single value even when there are several. An
    // aggregate without group by returns one row even when there are none, so there is always a
    // row to read.
    q.SQL = QStringList{"select min(provisorio) provisorio from entregacontingencia",
                        " where numped=:numped"};
    q.ParamByName("numped", numped);
    q.Open();
    return q.FieldByName("provisorio").AsString();
}

void Reimpressao::DBGrid1DblClick(qint64 numped) {
    carrega(numped);
    impressao_.PosPrint();
    impressao_.MapaDeSeparacao();
    impressao_.Cupom.qryPedido.Close();
}

void Reimpressao::i1Click(qint64 numped) {
    carrega(numped);
    impressao_.PosPrint();
    impressao_.Cupom.qryPedido.Close();
}

void Reimpressao::I2Click(qint64 numped) {
    carrega(numped);
    impressao_.MapaDeSeparacao();
    impressao_.Cupom.qryPedido.Close();
}

QByteArray Reimpressao::BytesDoCupom(qint64 numped) {
    // The register's displayed number and current sale are saved here and restored on both the
    // normal path and the failing one.
    const QString coo = caixa_.Tela.lblCOO, numPed = caixa_.Estado.NumPedAtual;
    QByteArray bytes;
    try {
        carrega(numped);
        bytes = impressao_.BytesDe(impressao_.Cupom.DocumentoImpressora(impressao_.Colunas()));
    } catch (...) {
        caixa_.Tela.lblCOO = coo;
        caixa_.Estado.NumPedAtual = numPed;
        throw;
    }
    // qryPedido is closed only on success. On failure the exception leaves it as carrega left it.
    impressao_.Cupom.qryPedido.Close();
    caixa_.Tela.lblCOO = coo;
    caixa_.Estado.NumPedAtual = numPed;
    return bytes;
}

QImage Reimpressao::PreviaDoCupom(qint64 numped) {
    const ConfiguracaoImpressora& c = impressao_.Configuracao();
    OpcoesPrevia opcoes;
    opcoes.LarguraPontos = OpcoesPrevia::LarguraDeColunas(c.Colunas);
    // Only codes 0 to 6 are turned into a TPosPaginaCodigo. Any other value leaves the preview's
    // default page.
    if (c.PaginaDeCodigo >= 0 && c.PaginaDeCodigo < 7) {
        opcoes.Pagina = static_cast<TPosPaginaCodigo>(c.PaginaDeCodigo);
    }
    return DesenhaCupom(BytesDoCupom(numped), opcoes);
}
