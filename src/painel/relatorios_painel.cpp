/*
 * Builds the dashboard's JSON for a run of days, for a period's best-selling products and for the
 * drawer closings of one day. Each method opens Query objects on the shared connection, binds its
 * dates as parameters before Open and walks the rows from First until Eof. Dias and Produtos reuse
 * RelatorioVendas::kVendaFinalDoPeriodo as their filter, so each binds the :inicio and :fim names
 * that filter uses. Fechamentos lists the sessions closed in the day and rebuilds each one through
 * TurnoCaixa, adding its sales, cash movements and released difference. Amounts go out through
 * ValorJson and moments through MomentoJson.
 */
#include "relatorios_painel.h"

#include "documents/relatorio_vendas.h"
#include "servidor/query.h"
#include "turno/turno_caixa.h"
#include "valores_json.h"

#include <QJsonArray>
#include <map>

namespace {

// Weighed products always get three decimals; other products get none when the quantity is whole
// and three otherwise, so 5.0 gives "5" and 2.5 gives "2.500".
QString quantidade(double qt, bool peso) {
    return QString::number(qt, 'f', peso ? 3 : (qt == static_cast<qint64>(qt) ? 0 : 3));
}

}  // namespace

QJsonObject RelatoriosPainel::Dias(const QDate& ultimo, int quantos) {
    // Both ends are included: with quantos 30 the range starts 29 days before ultimo, and with
    // quantos 1 it is ultimo alone.
    const QDate primeiro = ultimo.addDays(1 - quantos);
    Query q(conexao_);
    q.SQL =
        QStringList{"select pedido.dtpedido, count(*) vendas, sum(pedido.vlliquido) vlliquido",
                    QStringLiteral(" from pedido where ") + RelatorioVendas::kVendaFinalDoPeriodo,
                    " group by pedido.dtpedido order by pedido.dtpedido"};
    q.ParamByName("inicio", primeiro);
    q.ParamByName("fim", ultimo);
    q.Open();
    // The rows are keyed by date so that the loop below can walk every day of the range, including
    // days the query returned no row for.
    std::map<QDate, std::pair<qint64, Dinheiro>> porDia;
    for (q.First(); !q.Eof(); q.Next()) {
        porDia[q.FieldByName("dtpedido").AsDateTime().date()] = {
            q.FieldByName("vendas").AsInteger(), DinheiroDoCampo(q.FieldByName("vlliquido"))};
    }
    QJsonArray dias;
    Dinheiro total;
    for (QDate d = primeiro; d <= ultimo; d = d.addDays(1)) {
        // For a day without a row, operator[] inserts a zero count and a default Dinheiro, the
        // same starting value as total, so that day shows no sales.
        const auto [vendas, valor] = porDia[d];
        total += valor;
        dias.append(QJsonObject{
            {"dia", d.toString(Qt::ISODate)}, {"vendas", vendas}, {"total", ValorJson(valor)}});
    }
    return QJsonObject{{"inicio", primeiro.toString(Qt::ISODate)},
                       {"fim", ultimo.toString(Qt::ISODate)},
                       {"total", ValorJson(total)},
                       {"dias", dias}};
}

QJsonObject RelatoriosPainel::Produtos(const QDate& inicio, const QDate& fim, int quantos) {
    QJsonObject r{{"inicio", inicio.toString(Qt::ISODate)}, {"fim", fim.toString(Qt::ISODate)}};
    // The same query runs twice, once per ranking. The ORDER BY text comes only from this fixed
    // pair list and never from the request, so .arg can only insert "valor desc" or "quantidade
    // desc".
    for (const auto& [chave, ordem] :
         {std::pair{"por_valor", "valor desc"}, std::pair{"por_quantidade", "quantidade desc"}}) {
        Query q(conexao_);
        // The items summed by product first (through the items' covering index), the names
        // read for the few that lead.
        q.SQL = QStringList{
            "select v.codprod, p.descricao, p.und, v.quantidade, v.valor from (select i.codprod,",
            " sum(i.qt) quantidade, sum(i.vlliq) valor from pedido join pedidoitens i on",
            " i.numped = pedido.numped",
            QStringLiteral(" where ") + RelatorioVendas::kVendaFinalDoPeriodo,
            QStringLiteral(" group by i.codprod order by %1, i.codprod limit :quantos) v left join"
                           " cadprod p on p.codprod = v.codprod order by %1, v.codprod")
                .arg(QLatin1String(ordem))};
        q.ParamByName("inicio", inicio);
        q.ParamByName("fim", fim);
        q.ParamByName("quantos", quantos);
        q.Open();
        QJsonArray lista;
        for (q.First(); !q.Eof(); q.Next()) {
            // The unit is trimmed and upper-cased, so "kg " and "Kg" both count as weighed;
            // weighed products report "kg", and the other units are reported as normalised here.
            const QString und = q.FieldByName("und").AsString().trimmed().toUpper();
            const bool peso = und == QLatin1String("KG");
            lista.append(
                QJsonObject{{"codigo", q.FieldByName("codprod").AsInteger()},
                            {"descricao", q.FieldByName("descricao").AsString()},
                            {"unidade", peso ? QStringLiteral("kg") : und},
                            {"quantidade", quantidade(q.FieldByName("quantidade").AsFloat(), peso)},
                            {"valor", ValorJson(DinheiroDoCampo(q.FieldByName("valor")))}});
        }
        r[QLatin1String(chave)] = lista;
    }
    return r;
}

QJsonObject RelatoriosPainel::Fechamentos(const QDate& dia) {
    Query q(conexao_);
    q.SQL = QStringList{
        "select t.idturno, t.codfilial, t.codcaixa, f.login fechou from caixaturno t",
        " left join cadusuario f on f.codusur = t.codusur_fechamento",
        " where t.fechado_em >= :inicio and t.fechado_em < :fim order by t.fechado_em, t.idturno"};
    // The window is half-open, [start of the day, start of the next day), so a closing at midnight
    // belongs only to the next day.
    q.ParamByName("inicio", dia.startOfDay());
    q.ParamByName("fim", dia.addDays(1).startOfDay());
    q.Open();
    QJsonArray lista;
    for (q.First(); !q.Eof(); q.Next()) {
        TurnoCaixa turno(conexao_, q.FieldByName("codfilial").AsInteger(),
                         q.FieldByName("codcaixa").AsInteger());
        const auto fechado = turno.Fechamento(q.FieldByName("idturno").AsInteger());
        // A session whose closing TurnoCaixa cannot return is left out of the list.
        if (!fechado) {
            continue;
        }
        QJsonArray linhas;
        Dinheiro esperado, contado;
        for (const LinhaFechamento& l : fechado->linhas) {
            QJsonObject linha{
                {"tipo", l.tipo}, {"forma", l.rotulo}, {"esperado", ValorJson(l.esperado)}};
            // Only lines with a counted amount enter total_esperado and total_contado. A tender
            // that was never counted shows its expected amount but adds to neither total, so
            // total_esperado can be lower than the sum of the lines.
            if (l.contado) {
                esperado += l.esperado;
                contado += *l.contado;
                linha["contado"] = ValorJson(*l.contado);
                linha["diferenca"] = ValorJson(*l.Diferenca());
            }
            linhas.append(linha);
        }
        QJsonObject f{{"caixa", q.FieldByName("codcaixa").AsInteger()},
                      {"operador", fechado->turno.login},
                      {"fechado_por", q.FieldByName("fechou").AsString()},
                      {"aberto_em", MomentoJson(fechado->turno.abertoEm)},
                      {"fechado_em", MomentoJson(fechado->fechadoEm)},
                      {"fundo", ValorJson(fechado->turno.fundo)},
                      {"fica_no_caixa", ValorJson(fechado->ficaNoCaixa)},
                      {"linhas", linhas},
                      {"total_esperado", ValorJson(esperado)},
                      {"total_contado", ValorJson(contado)},
                      {"diferenca", ValorJson(TurnoCaixa::DiferencaTotal(fechado->linhas))},
                      {"liberado_por", fechado->supervisor}};
        const TurnoCaixa::Vendas vendas = turno.VendasDoTurno(fechado->turno);
        f["vendas"] = vendas.finalizadas;
        f["vendas_canceladas"] = vendas.canceladas;
        f["itens_cancelados"] = vendas.itensCancelados;
        Dinheiro sangrias, suprimentos;
        for (const MovimentoCaixa& m : turno.Movimentos(fechado->turno)) {
            (m.tipo == 'U' ? suprimentos : sangrias) += m.valor;
        }
        f["sangrias"] = ValorJson(sangrias);
        f["suprimentos"] = ValorJson(suprimentos);
        // The released difference is reported only when a supervisor released the closing. It is
        // derived from the first count's difference, the final total difference and the configured
        // limit.
        if (!fechado->supervisor.isEmpty()) {
            f["diferenca_liberada"] = ValorJson(TurnoCaixa::DiferencaDoFechamento(
                fechado->diferencaPrimeiraContagem, TurnoCaixa::DiferencaTotal(fechado->linhas),
                turno.LeParametros().limiteDiferenca));
        }
        if (fechado->diferencaPrimeiraContagem) {
            f["diferenca_primeira_contagem"] = ValorJson(*fechado->diferencaPrimeiraContagem);
        }
        lista.append(f);
    }
    return QJsonObject{{"dia", dia.toString(Qt::ISODate)}, {"fechamentos", lista}};
}
