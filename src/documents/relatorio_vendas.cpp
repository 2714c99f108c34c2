/*
 * Builds the sales report for a date range as printer tag-language lines. Pesquisa stores the
 * range and opens two queries, one with each sale and one with the sums per day. documento runs
 * Pesquisa again, so the report reflects the current rows. It then adds the per-sale lines
 * (detailed form only), the tender breakdown from formas_da_venda, and the till's cancellations.
 * kProvisorio and kVendaFinalDoPeriodo are SQL fragments also pasted into the reprint list and the
 * period tender query.
 */
#include "relatorio_vendas.h"

#include "valores/texto.h"

#include "formas_da_venda.h"
#include "impressao_venda.h"
#include "selling/configuracoes.h"
#include "valores/formato_numero.h"

namespace {

QString dinheiro(Dinheiro v) {
    return FormatFloat("##,##0.00", v.ParaDouble());
}
// A zero or negative count gives an empty string, so a line too long for the paper just loses its
// padding.
QString repete(QChar c, int n) {
    return n > 0 ? QString(n, c) : QString();
}
// The prefix is a tag and is left out of the count. Example: 48 columns, "TOTAL GERAL" (11
// characters) and an 8-character value give 29 dots.
QString linhaTotal(const QString& prefixo, const QString& rotulo, Dinheiro valor, int colunas) {
    const QString v = dinheiro(valor);
    return prefixo + rotulo + repete(u'.', colunas - rotulo.size() - v.size()) + v;
}

}  // namespace

// The number a sale sold in contingency printed on its receipt, beside its real number.
const char* const RelatorioVendas::kProvisorio =
    ",(select min(entregacontingencia.provisorio) from entregacontingencia where "
    "entregacontingencia.numped = pedido.numped) provisorio";

// Uses :inicio and :fim, so every query that includes it must bind both.
const char* const RelatorioVendas::kVendaFinalDoPeriodo =
    "pedido.Estatistica='S' and pedido.dtpedido between :inicio and :fim";

RelatorioVendas::RelatorioVendas(Conexao& conexao)
    : qryFaturamento(conexao), qrySintetico(conexao), conexao_(conexao) {}

void RelatorioVendas::Pesquisa(const QDate& inicio, const QDate& fim) {
    inicio_ = inicio;
    fim_ = fim;
    qryFaturamento.Close();
    qryFaturamento.SQL =
        QStringList{"select  pedido.numped,  pedido.dtpedido, pedido.vlliquido, cadcliente.cliente",
                    kProvisorio,
                    "FROM pedido",
                    "left join cadcliente on pedido.codcli = cadcliente.codcli",
                    QStringLiteral("where ") + kVendaFinalDoPeriodo,
                    "order by pedido.numped"};
    qryFaturamento.ParamByName("inicio", inicio);
    qryFaturamento.ParamByName("fim", fim);
    qryFaturamento.Open();

    qrySintetico.Close();
    qrySintetico.SQL = QStringList{"select  pedido.dtpedido, sum(pedido.vlliquido) vlliquido",
                                   "FROM pedido",
                                   "left join cadcliente on pedido.codcli = cadcliente.codcli",
                                   QStringLiteral("where ") + kVendaFinalDoPeriodo,
                                   "group by pedido.dtpedido",
                                   "order by pedido.dtpedido"};
    qrySintetico.ParamByName("inicio", inicio);
    qrySintetico.ParamByName("fim", fim);
    qrySintetico.Open();
    // Reset before summing, so repeated searches do not pile up.
    totalPeriodo_ = Dinheiro();
    for (qrySintetico.First(); !qrySintetico.Eof(); qrySintetico.Next()) {
        totalPeriodo_ += Dinheiro::DeDouble(qrySintetico.FieldByName("vlliquido").AsFloat());
    }
}

QStringList RelatorioVendas::Detalhado(int colunas, const Cabecalho& c) {
    return documento(colunas, c, true);
}

QStringList RelatorioVendas::Sintetico(int colunas, const Cabecalho& c) {
    return documento(colunas, c, false);
}

void RelatorioVendas::Imprime(TPosPrinter& impressora, int colunas, const Cabecalho& c,
                              bool detalhado) {
    ImprimeDocumento(impressora, documento(colunas, c, detalhado));
}

QStringList RelatorioVendas::documento(int C, const Cabecalho& c, bool detalhado) {
    // Runs with the stored range, so Pesquisa must have been called once before Detalhado,
    // Sintetico or Imprime. Otherwise the dates are whatever inicio_ and fim_ hold.
    Pesquisa(inicio_, fim_);
    // What the listed sales were paid with, from their tender rows (cash less its change, each
    // card, PIX, promissory note, exchange credit...): one line a tender, adding up to the sales
    // that have rows, as the drawer and the card machine count them.
    Query formas(conexao_);
    ConsultaFormasDoPeriodo(formas, inicio_, fim_);
    formas.Open();
    // Zero change leaves the cash as the rows sum it.
    std::vector<FormaDaVenda> porForma = FormasDaVenda(formas, Dinheiro());
    // With no tender rows, a DINHEIRO line of zero keeps the breakdown from being empty.
    if (porForma.empty()) {
        porForma.push_back({QStringLiteral("DINHEIRO"), Dinheiro(), {}, {}});
    }

    QStringList l{
        "</zera>",
        "</fn></ce>",
        "</linha_simples>",
        detalhado ? "<N>RELACAO DE VENDAS - DETALHADO</N>" : "<N>RELACAO DE VENDAS - SINTÉTICO</N>",
        "</fn></ce>DATA IMPRESSAO: " + c.agora.toString("dd/MM/yyyy HH:mm:ss"),
        "</fn></ce>IMPRESSO POR: " + TextoParaDocumento(c.operador),
        "</fn></ce>PERIODO: " + c.periodoInicio + " A " + c.periodoFim};
    if (detalhado) {
        l << "</linha_dupla>"
          << "</fn></ce><N>PEDIDOS</N>"
          << "</linha_dupla>";
    }
    Dinheiro total;
    Query& q = qryFaturamento;
    for (q.First(); !q.Eof(); q.Next()) {
        const Dinheiro liquido = Dinheiro::DeDouble(q.FieldByName("vlliquido").AsFloat());
        if (detalhado) {
            const QString provisorio = q.FieldByName("provisorio").AsString();
            const QString numero = q.FieldByName("numped").AsString() +
                                   (provisorio.isEmpty() ? QString() : " (" + provisorio + ")");
            const QString data = q.FieldByName("dtpedido").AsString();
            const QString valor = dinheiro(liquido);
            // The padding is the columns less the number, date and value, and less the two spaces
            // after the date. Example: with 48 columns, a 10-character date, a 6-character number
            // and an 8-character value, there are 22 spaces.
            l << data + "  " + numero + repete(u' ', C - (numero + data + valor).size() - 2) +
                     valor;
        }
        total += liquido;
    }
    l << "</linha_dupla>" << linhaTotal("<N>", "TOTAL GERAL", total, C) << "</linha_dupla>";
    for (const FormaDaVenda& forma : porForma) {
        l << linhaTotal("", forma.rotulo, forma.valor, C);
    }
    if (detalhado) {
        canceladas(l, C);
    }
    l << "</N></linha_dupla>"
      << "</fn></ce>"
      << "</fn></ce>"
      << "</corte_total>";
    return l;
}

// The sales rung up and cancelled at the till in the period (the register's own record: the
// back office's rows are gone): when, which sale, by whom, how much.
void RelatorioVendas::canceladas(QStringList& l, int C) {
    // A database without the cancellations record gets no such section.
    if (!TemRegistroDeCancelamentos(conexao_)) {
        return;
    }
    Query q(conexao_);
    q.SQL = QStringList{"select c.numped, c.momento, c.valor, u.login from vendacancelada c",
                        " left join cadusuario u on u.codusur = c.codusur where c.tipo = 'V'",
                        " and c.momento >= :inicio and c.momento < :fim order by c.momento,",
                        " c.idcancel"};
    // momento is a timestamp. The range runs from the start of inicio up to, but not including,
    // the start of the day after fim, so every moment of the last day is counted.
    q.ParamByName("inicio", inicio_.startOfDay());
    q.ParamByName("fim", fim_.addDays(1).startOfDay());
    q.Open();
    // With no cancellations, not even the heading is printed.
    if (q.IsEmpty()) {
        return;
    }
    l << "</linha_dupla>"
      << "</fn></ce><N>VENDAS CANCELADAS</N>"
      << "</linha_dupla>";
    Dinheiro total;
    for (q.First(); !q.Eof(); q.Next()) {
        const Dinheiro valor = Dinheiro::DeDouble(q.FieldByName("valor").AsFloat());
        const QString quem = q.FieldByName("momento").AsDateTime().toString("dd/MM/yyyy HH:mm") +
                             "  " + q.FieldByName("numped").AsString() + "  " +
                             TextoParaDocumento(q.FieldByName("login").AsString());
        const QString v = dinheiro(valor);
        l << quem + repete(u' ', C - static_cast<int>(quem.size() + v.size())) + v;
        total += valor;
    }
    // This total stands apart from TOTAL GERAL; nothing here subtracts it from the sales.
    l << linhaTotal("", QStringLiteral("TOTAL CANCELADO"), total, C);
}
