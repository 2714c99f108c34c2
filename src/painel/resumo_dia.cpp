/*
 * Assembles the JSON for one day of the owner's dashboard. Le fills a single object section by
 * section, and each private method opens its own queries on the shared connection and writes one
 * or more keys. Sales and tenders reuse the sales report's filter with both ends set to the day.
 * Cancellations, closings and settled held sales use a half-open timestamp window over the day,
 * while gavetas ignores the day and shows the sessions still open. Tables that may be absent are
 * handled: the cancellation register is checked with TemRegistroDeCancelamentos first, and a
 * missing-table error on the held-sales table yields an empty list.
 */
#include "resumo_dia.h"

#include "documents/formas_da_venda.h"
#include "documents/relatorio_vendas.h"
#include "selling/configuracoes.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "turno/turno_caixa.h"
#include "valores/texto.h"
#include "valores_json.h"

#include <QJsonArray>

namespace {

// retidas treats this server error code as "table does not exist" and rethrows any other code.
constexpr int kTabelaInexistente = 1146;

// The day's final sales as the sales report selects them.
QString vendasDoDia() {
    // The text starts at " from", so callers prepend their own select list and may append a group
    // by.
    return QStringLiteral(" from pedido where ") + RelatorioVendas::kVendaFinalDoPeriodo;
}

// The report's filter covers a period, and binding both ends to the same date narrows it to that
// single day.
void ligaDia(Query& q, const QDate& dia) {
    q.ParamByName("inicio", dia);
    q.ParamByName("fim", dia);
}

// Keeps SQL NULL as JSON null rather than 0; for example, a sale with no receivable reports a null
// register.
QVariant inteiroOuNulo(const Campo& campo) {
    return campo.IsNull() ? QVariant() : QVariant(campo.AsInteger());
}

}  // namespace

QString ResumoDia::ChaveDaForma(const QString& rotulo) {
    static const std::pair<const char*, const char*> conhecidas[] = {
        {"DINHEIRO", "dinheiro"},
        {"PIX", "pix"},
        {"CARTAO DE CREDITO", "credito"},
        {"CARTAO DE DEBITO", "debito"},
        {"NOTA PROMISSORIA", "promissoria"},
        {"CHEQUE", "cheque"},
        {"CREDITO TROCA", "credito_troca"}};
    // Labels the report prints are matched exactly first. Any other label goes through
    // RetiraAcentuacao, is lower-cased, has its whitespace collapsed and has its spaces turned to
    // underscores, so "Boleto Bancario" becomes "boleto_bancario".
    for (const auto& [r, chave] : conhecidas) {
        if (rotulo == QLatin1String(r)) {
            return QString::fromLatin1(chave);
        }
    }
    QString chave = RetiraAcentuacao(rotulo).toLower().simplified();
    chave.replace(u' ', u'_');
    return chave;
}

// An exception from any section propagates out of Le, so callers never get a half-filled object.
// atualizado_em reads the system clock directly, not PainelWeb's Agora.
QJsonObject ResumoDia::Le(const QDate& dia) {
    QJsonObject r;
    r["dia"] = dia.toString(Qt::ISODate);
    vendas(r, dia);
    formas(r, dia);
    canceladas(r, dia);
    descontos(r, dia);
    diferencas(r, dia);
    gavetas(r);
    retidas(r, dia);
    r["atualizado_em"] = MomentoJson(QDateTime::currentDateTime());
    return r;
}

// Count, net total (summed as the report's day line sums it), average ticket, by hour and by
// the register that took the payment (its receivables').
void ResumoDia::vendas(QJsonObject& r, const QDate& dia) {
    Query total(conexao_), horas(conexao_), caixas(conexao_);
    total.SQL = QStringList{"select count(*) vendas, coalesce(sum(pedido.vlliquido), 0) total" +
                            vendasDoDia()};
    horas.SQL = QStringList{
        "select hour(pedido.hrpedido) hora, sum(pedido.vlliquido) total" + vendasDoDia(),
        " group by hour(pedido.hrpedido)"};
    // A sale is attributed to the lowest codcaixa among its receivables; sales without receivables
    // are grouped under a null register.
    caixas.SQL = QStringList{
        "select v.caixa, count(*) vendas, sum(v.vlliquido) total from (select pedido.vlliquido,",
        " (select min(contasreceber.codcaixa) from contasreceber where contasreceber.numped =",
        " pedido.numped) caixa" + vendasDoDia() + ") v group by v.caixa order by v.caixa"};
    for (Query* q : {&total, &horas, &caixas}) {
        ligaDia(*q, dia);
    }
    // The three queries are bound first and then opened together through AbreJuntas.
    Query::AbreJuntas({&total, &horas, &caixas});

    const int n = static_cast<int>(total.FieldByName("vendas").AsInteger());
    const Dinheiro soma = DinheiroDoCampo(total.FieldByName("total"));
    r["vendas"] = n;
    r["total"] = ValorJson(soma);
    // n is scaled by Dinheiro::Escala so that it stands for n whole units, and the division then
    // yields an amount: 150.00 over 4 sales gives 37.50. Zero sales give zero instead of a
    // division.
    r["ticket_medio"] = ValorJson(
        n > 0 ? soma.Dividido(Dinheiro::DeUnidades(n * Dinheiro::Escala)).value() : Dinheiro());

    // There are 24 slots, so hours without sales show zero. A null hour or one outside 0–23 is
    // dropped rather than used as an index.
    std::vector<Dinheiro> porHora(24);
    for (horas.First(); !horas.Eof(); horas.Next()) {
        const Campo hora = horas.FieldByName("hora");
        if (!hora.IsNull() && hora.AsInteger() >= 0 && hora.AsInteger() < 24) {
            porHora[static_cast<size_t>(hora.AsInteger())] +=
                DinheiroDoCampo(horas.FieldByName("total"));
        }
    }
    QJsonArray h;
    for (Dinheiro v : porHora) {
        h.append(ValorJson(v));
    }
    r["horas"] = h;

    QJsonArray c;
    for (caixas.First(); !caixas.Eof(); caixas.Next()) {
        c.append(QJsonObject{
            {"caixa", QJsonValue::fromVariant(inteiroOuNulo(caixas.FieldByName("caixa")))},
            {"vendas", caixas.FieldByName("vendas").AsInteger()},
            {"total", ValorJson(DinheiroDoCampo(caixas.FieldByName("total")))}});
    }
    r["caixas"] = c;
}

// The tenders of the day's sales, read and labelled as the sales report prints them; the six
// common ones always present.
void ResumoDia::formas(QJsonObject& r, const QDate& dia) {
    Query q(conexao_);
    ConsultaFormasDoPeriodo(q, dia, dia);
    q.Open();
    QJsonObject f;
    // The six common keys start at zero so the client always finds them; cheque is not preset and
    // appears only when sold. If two labels map to the same key, the later assignment overwrites
    // the earlier one.
    for (const char* chave :
         {"dinheiro", "credito", "debito", "pix", "promissoria", "credito_troca"}) {
        f[QLatin1String(chave)] = ValorJson(Dinheiro());
    }
    for (const FormaDaVenda& forma : FormasDaVenda(q, Dinheiro())) {
        f[ChaveDaForma(forma.rotulo)] = ValorJson(forma.valor);
    }
    r["formas"] = f;
}

// What was rung up and cancelled at the tills that day (the register's own record), and the
// day's sales the back office cancelled (as a drawer's closing counts them).
void ResumoDia::canceladas(QJsonObject& r, const QDate& dia) {
    QJsonObject c{{"vendas", 0},
                  {"valor", ValorJson(Dinheiro())},
                  {"itens", 0},
                  {"valor_itens", ValorJson(Dinheiro())}};
    QJsonArray lista;
    int vendas = 0, itens = 0;
    Dinheiro valor, valorItens;
    // Without the register's cancellation table, the counts stay zero and the list stays empty,
    // but the back-office count below still runs.
    if (TemRegistroDeCancelamentos(conexao_)) {
        Query q(conexao_);
        q.SQL = QStringList{
            "select c.tipo, c.numped, c.momento, c.valor, c.descricao, c.codcaixa, u.login",
            " from vendacancelada c left join cadusuario u on u.codusur = c.codusur",
            " where c.tipo in ('V', 'I') and c.momento >= :inicio and c.momento < :fim",
            " order by c.momento, c.idcancel"};
        q.ParamByName("inicio", dia.startOfDay());
        q.ParamByName("fim", dia.addDays(1).startOfDay());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            // The WHERE clause keeps only 'V' and 'I', so anything other than 'V' is an item
            // cancellation; only items carry a description.
            const bool venda = q.FieldByName("tipo").AsString() == QLatin1String("V");
            const Dinheiro v = DinheiroDoCampo(q.FieldByName("valor"));
            (venda ? vendas : itens) += 1;
            (venda ? valor : valorItens) += v;
            lista.append(QJsonObject{
                {"tipo", venda ? "venda" : "item"},
                {"pedido", q.FieldByName("numped").AsInteger()},
                {"momento", MomentoJson(q.FieldByName("momento").AsDateTime())},
                {"caixa", q.FieldByName("codcaixa").AsInteger()},
                {"operador", q.FieldByName("login").AsString()},
                {"descricao", venda ? QString() : q.FieldByName("descricao").AsString()},
                {"valor", ValorJson(v)}});
        }
    }
    Query fora(conexao_);
    // Back-office cancellations are counted by the order's date (dtpedido), not by the moment it
    // was cancelled.
    fora.SQL = QStringList{
        "select count(*) n from pedido where pedido.dtpedido = :dia and pedido.dtcancel is not "
        "null"};
    fora.ParamByName("dia", dia);
    fora.Open();
    c["vendas"] = vendas;
    c["valor"] = ValorJson(valor);
    c["itens"] = itens;
    c["valor_itens"] = ValorJson(valorItens);
    c["retaguarda"] = fora.FieldByName("n").AsInteger();
    c["lista"] = lista;
    r["canceladas"] = c;
}

// The discounts a supervisor (or the operator allowed to) released that day.
void ResumoDia::descontos(QJsonObject& r, const QDate& dia) {
    Query q(conexao_);
    q.SQL =
        QStringList{"select * from liberacaopreco where data = :dia order by hora, codliberacao"};
    q.ParamByName("dia", dia);
    q.Open();
    const bool comDesconto = q.TemCampo(QStringLiteral("vlDesconto"));
    QJsonArray lista;
    Dinheiro total;
    for (q.First(); !q.Eof(); q.Next()) {
        Dinheiro valor = comDesconto ? DinheiroDoCampo(q.FieldByName("vlDesconto")) : Dinheiro();
        // When the row has no vlDesconto column, or its value is zero, the discount is rebuilt as
        // (pvenda − pliberado) × qtde rounded to 2 places: 10.00 − 8.50 over 3 units gives 4.50.
        if (valor == Dinheiro()) {  // a price released item by item
            valor = (Dinheiro::DeDouble(q.FieldByName("pvenda").AsFloat()) -
                     Dinheiro::DeDouble(q.FieldByName("pliberado").AsFloat()))
                        .Vezes(Dinheiro::DeDouble(q.FieldByName("qtde").AsFloat()))
                        .Arredondado(2);
        }
        total += valor;
        lista.append(
            QJsonObject{{"pedido", QJsonValue::fromVariant(inteiroOuNulo(q.FieldByName("numped")))},
                        {"hora", q.FieldByName("hora").AsString()},
                        {"liberado_por", q.FieldByName("usuario").AsString()},
                        {"valor", ValorJson(valor)}});
    }
    r["descontos"] = QJsonObject{{"valor", ValorJson(total)}, {"lista", lista}};
}

// The drawers closed that day with a difference between what was counted and expected.
void ResumoDia::diferencas(QJsonObject& r, const QDate& dia) {
    Query q(conexao_);
    // Only tender lines with a non-null difference are summed, and HAVING drops closings that net
    // to zero, so +5 on cash and −5 on card leave the closing unlisted. The operator is whoever
    // closed the session, or whoever opened it if no closer was recorded.
    q.SQL = QStringList{
        "select t.idturno, t.codcaixa, t.fechado_em, u.login operador, s.login supervisor,",
        " sum(f.diferenca) diferenca from caixaturno t join caixafechamento f on f.idturno =",
        " t.idturno left join cadusuario u on u.codusur = coalesce(t.codusur_fechamento,",
        " t.codusur) left join cadusuario s on s.codusur = t.codusur_autorizou",
        " where t.fechado_em >= :inicio and t.fechado_em < :fim and f.diferenca is not null",
        " group by t.idturno, t.codcaixa, t.fechado_em, u.login, s.login",
        " having sum(f.diferenca) <> 0 order by t.fechado_em"};
    q.ParamByName("inicio", dia.startOfDay());
    q.ParamByName("fim", dia.addDays(1).startOfDay());
    q.Open();
    QJsonArray lista;
    for (q.First(); !q.Eof(); q.Next()) {
        lista.append(
            QJsonObject{{"caixa", q.FieldByName("codcaixa").AsInteger()},
                        {"fechado_em", MomentoJson(q.FieldByName("fechado_em").AsDateTime())},
                        {"operador", q.FieldByName("operador").AsString()},
                        {"liberado_por", q.FieldByName("supervisor").AsString()},
                        {"diferenca", ValorJson(DinheiroDoCampo(q.FieldByName("diferenca")))}});
    }
    r["diferencas"] = lista;
}

// The sessions open now, each with the cash its drawer should hold, as the register's closing
// computes it.
void ResumoDia::gavetas(QJsonObject& r) {
    Query q(conexao_);
    // Every movement type other than 'U' counts as a sangria. The left join and coalesce give 0 to
    // sessions without any movement.
    q.SQL = QStringList{
        "select t.idturno, t.codcaixa, t.aberto_em, t.fundo, u.login, coalesce(sum(if(m.tipo =",
        " 'U', 0, m.valor)), 0) sangrias, coalesce(sum(if(m.tipo = 'U', m.valor, 0)), 0)",
        " suprimentos from caixaturno t left join cadusuario u on u.codusur = t.codusur",
        " left join caixamovimento m on m.idturno = t.idturno where t.fechado_em is null",
        " group by t.idturno, t.codcaixa, t.aberto_em, t.fundo, u.login order by t.codcaixa"};
    q.Open();
    // The expected cash comes from TurnoCaixa in a separate read. A session returned by the query
    // above but absent from this map is skipped.
    const std::map<qint64, Dinheiro> esperado = TurnoCaixa::DinheiroEsperadoDosAbertos(conexao_);
    QJsonArray lista;
    for (q.First(); !q.Eof(); q.Next()) {
        const auto e = esperado.find(q.FieldByName("idturno").AsInteger());
        if (e == esperado.end()) {
            continue;  // closed meanwhile
        }
        lista.append(
            QJsonObject{{"caixa", q.FieldByName("codcaixa").AsInteger()},
                        {"operador", q.FieldByName("login").AsString()},
                        {"aberto_em", MomentoJson(q.FieldByName("aberto_em").AsDateTime())},
                        {"fundo", ValorJson(DinheiroDoCampo(q.FieldByName("fundo")))},
                        {"sangrias", ValorJson(DinheiroDoCampo(q.FieldByName("sangrias")))},
                        {"suprimentos", ValorJson(DinheiroDoCampo(q.FieldByName("suprimentos")))},
                        {"dinheiro_esperado", ValorJson(e->second)}});
    }
    r["gavetas"] = lista;
}

// The sales the server refused while delivering a register's journal, as a supervisor settled
// them that day: sent as a new sale or set aside, why, by whom, for how much. A sale still held
// lives in its register's journal: the register lists it until it is settled.
void ResumoDia::retidas(QJsonObject& r, const QDate& dia) {
    Query q(conexao_);
    q.SQL = QStringList{
        "select c.provisorio, c.acao, c.motivo, c.valor, c.erro, c.codcaixa, c.momento, u.login",
        " from contingenciaresolvida c left join cadusuario u on u.codusur = c.codsupervisor",
        " where c.momento >= :inicio and c.momento < :fim order by c.momento, c.id"};
    q.ParamByName("inicio", dia.startOfDay());
    q.ParamByName("fim", dia.addDays(1).startOfDay());
    QJsonArray lista;
    // A missing table leaves the query closed and the list empty, and any other database error is
    // rethrown.
    try {
        q.Open();
    } catch (const ErroBanco& e) {
        if (e.Codigo() != kTabelaInexistente) {
            throw;
        }
    }
    // Checking Active keeps the loop from reading a query that never opened.
    for (q.First(); q.Active() && !q.Eof(); q.Next()) {
        lista.append(QJsonObject{
            {"provisorio", q.FieldByName("provisorio").AsString()},
            {"caixa", q.FieldByName("codcaixa").AsInteger()},
            {"acao", q.FieldByName("acao").AsString() == QLatin1String("N") ? "enviada como nova"
                                                                            : "posta de lado"},
            {"motivo", q.FieldByName("motivo").AsString()},
            {"liberado_por", q.FieldByName("login").AsString()},
            {"momento", MomentoJson(q.FieldByName("momento").AsDateTime())},
            {"valor", ValorJson(DinheiroDoCampo(q.FieldByName("valor")))}});
    }
    r["retidas"] = lista;
}
