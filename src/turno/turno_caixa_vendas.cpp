// The sales of a drawer session: which sales are the session's, the amounts its tenders expect,
// the open sessions' expected cash at once, and the sales the closing report counts.
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "turno_caixa.h"
#include "turno_caixa_comum.h"

using namespace TurnoCaixaComum;

QString TurnoCaixa::vendasDoTurno(const Turno& turno) {
    return QStringLiteral("select pedido.numped from pedido where ") +
           vendaDoTurno(QStringLiteral(":aberto"), QStringLiteral(":fechado"),
                        QStringLiteral(":caixa"),
                        daMaquina(turno) ? QStringLiteral(":maquina") : QString());
}

bool TurnoCaixa::daMaquina(const Turno& turno) {
    return !turno.maquina.isEmpty() && vendasComMaquina(conexao_);
}

// The register's final sales between the session's opening and its closing (sessions of a
// register never overlap): the register that finished a sale is its receivables'. `aberto`,
// `fechado` and `caixa` are the session's values (parameters, or columns of caixaturno). With
// `maquina`, a sale another machine on the same number opened (one it sold without the server,
// delivered later) is money in that machine's drawer, never in this session's.
QString TurnoCaixa::vendaDoTurno(const QString& aberto, const QString& fechado,
                                 const QString& caixa, const QString& maquina) {
    return QString::fromLatin1(kVendaFinal) + QStringLiteral(" and ") +
           periodoDoTurno(QStringLiteral("pedido"), aberto, fechado) +
           QStringLiteral(
               " and exists (select 1 from contasreceber where contasreceber.numped = "
               "pedido.numped and contasreceber.codcaixa = %1)")
               .arg(caixa) +
           (maquina.isEmpty() ? QString()
                              : QStringLiteral(" and not exists (select 1 from vendacaixa where "
                                               "vendacaixa.numped = pedido.numped and "
                                               "vendacaixa.maquina <> %1)")
                                    .arg(maquina));
}

// The day first, so that the sales' date index finds them; then the instant.
QString TurnoCaixa::periodoDoTurno(const QString& pedido, const QString& aberto,
                                   const QString& fechado) {
    return QStringLiteral(
               "%1.dtpedido between date(%2) and date(%3) and timestamp(%1.dtpedido, "
               "%1.hrpedido) between %2 and %3")
        .arg(pedido, aberto, fechado);
}

std::map<qint64, Dinheiro> TurnoCaixa::DinheiroEsperadoDosAbertos(Conexao& conexao) {
    // As DinheiroEsperado adds them: each open session's float with its drops and top-ups, and
    // the cash rows of its sales: a sale is a session's when one of its receivables is of the
    // session's register (the distinct pairs, so that instalments count a sale once) and it was
    // made in the session's period. The sales are read from the oldest open session's day on,
    // each once, and matched to the sessions.
    Query turnos(conexao), vendas(conexao);
    turnos.SQL = QStringList{
        "select t.idturno, t.fundo + coalesce((select sum(if(m.tipo = 'U', m.valor, -m.valor))",
        " from caixamovimento m where m.idturno = t.idturno), 0) esperado from caixaturno t",
        " where t.fechado_em is null"};
    vendas.SQL = QStringList{
        "select v.idturno, sum(cadformapag.valor) dinheiro from (select distinct straight_join",
        " t.idturno, pedido.numped from pedido join contasreceber on contasreceber.numped =",
        " pedido.numped join caixaturno t on t.codcaixa = contasreceber.codcaixa and",
        " t.fechado_em is null and " + periodoDoTurno(QStringLiteral("pedido"),
                                                      QStringLiteral("t.aberto_em"),
                                                      QStringLiteral("'9999-12-31 00:00:00'")),
        " where " + QString::fromLatin1(kVendaFinal) +
            // another machine's sale on the same number is in that machine's drawer
            (vendasComMaquina(conexao)
                 ? QStringLiteral(" and not exists (select 1 from vendacaixa vc where vc.numped ="
                                  " pedido.numped and coalesce(t.maquina, '') <> '' and"
                                  " vc.maquina <> t.maquina)")
                 : QString()) +
            " and pedido.dtpedido >= (select date(min(aberto_em)) from caixaturno where",
        " fechado_em is null)) v join cadformapag on cadformapag.numped = v.numped join cadmoeda",
        " on cadmoeda.codmoeda = cadformapag.codmoeda where cadmoeda.tipo = 'D' group by",
        " v.idturno"};
    Query::AbreJuntas({&turnos, &vendas});
    std::map<qint64, Dinheiro> esperado;
    for (turnos.First(); !turnos.Eof(); turnos.Next()) {
        esperado[turnos.FieldByName("idturno").AsInteger()] =
            dinheiro(turnos.FieldByName("esperado"));
    }
    for (vendas.First(); !vendas.Eof(); vendas.Next()) {
        const auto e = esperado.find(vendas.FieldByName("idturno").AsInteger());
        if (e != esperado.end()) {
            e->second += dinheiro(vendas.FieldByName("dinheiro"));
        }
    }
    return esperado;
}

std::map<QString, Dinheiro> TurnoCaixa::somasDasFormas(const Turno& turno) {
    Query q(conexao_);
    q.SQL = QStringList{
        "select cadmoeda.tipo, sum(cadformapag.valor) valor",
        " from cadformapag join cadmoeda on cadmoeda.codmoeda = cadformapag.codmoeda",
        " where cadformapag.numped in (" + vendasDoTurno(turno) + ")", " group by cadmoeda.tipo"};
    ligaTurno(q, turno);
    q.Open();
    std::map<QString, Dinheiro> somas;
    for (q.First(); !q.Eof(); q.Next()) {
        somas[q.FieldByName("tipo").AsString()] = dinheiro(q.FieldByName("valor"));
    }
    return somas;
}

Dinheiro TurnoCaixa::DinheiroEsperado(const Turno& turno) {
    Dinheiro esperado = turno.fundo + somasDasFormas(turno)[QStringLiteral("D")];
    for (const MovimentoCaixa& m : Movimentos(turno)) {
        esperado += m.tipo == 'U' ? m.valor : -m.valor;
    }
    return esperado;
}

TurnoCaixa::Vendas TurnoCaixa::VendasDoTurno(const Turno& turno) {
    Query q(conexao_);
    q.SQL = QStringList{
        "select (select count(*) from (" + vendasDoTurno(turno) + ") v) finalizadas,",
        // cancelled by the back office: marked, not deleted
        " (select count(*) from pedido where dtcancel is not null and " +
            periodoDoTurno(QStringLiteral("pedido"), QStringLiteral(":aberto"),
                           QStringLiteral(":fechado")) +
            " and exists (select 1 from contasreceber where contasreceber.numped = pedido.numped",
        " and contasreceber.codcaixa = :caixa)) fora,",
        " coalesce(sum(c.tipo = 'V'), 0) canceladas, coalesce(sum(if(c.tipo = 'V', c.valor, 0)),",
        " 0) valor_canceladas, coalesce(sum(c.tipo = 'I'), 0) itens, coalesce(sum(if(c.tipo =",
        " 'I', c.valor, 0)), 0) valor_itens from vendacancelada c where c.codfilial = :filial and",
        " c.codcaixa = :caixa and c.tipo in ('V', 'I') and c.momento between :aberto and :fechado"};
    ligaTurno(q, turno);
    q.ParamByName("filial", codfilial_);
    q.Open();
    Vendas v;
    v.finalizadas = static_cast<int>(q.FieldByName("finalizadas").AsInteger());
    v.canceladas = static_cast<int>(q.FieldByName("canceladas").AsInteger() +
                                    q.FieldByName("fora").AsInteger());
    v.valorCanceladas = dinheiro(q.FieldByName("valor_canceladas"));
    v.itensCancelados = static_cast<int>(q.FieldByName("itens").AsInteger());
    v.valorItensCancelados = dinheiro(q.FieldByName("valor_itens"));
    v.abertas = vendasAbertas(turno);
    return v;
}

// The register's sales opened up to the session's end and not finished nor cancelled, from the
// record of the register each sale was opened on (a database without it lists none).
std::vector<std::pair<qint64, Dinheiro>> TurnoCaixa::vendasAbertas(const Turno& turno) {
    Query q(conexao_);
    q.SQL = QStringList{
        "select v.numped, coalesce((select sum(i.vlliq) from pedidoitens i where i.numped =",
        " v.numped), 0) valor from vendacaixa v join pedido on pedido.numped = v.numped",
        " where v.codfilial = :filial and v.codcaixa = :caixa and v.aberta_em <= :fechado",
        " and coalesce(pedido.Estatistica, '') <> 'S'",
        daMaquina(turno) ? " and (v.maquina is null or v.maquina = :maquina)" : "",
        " order by v.numped"};
    ligaTurno(q, turno);
    q.ParamByName("filial", codfilial_);
    try {
        q.Open();
    } catch (const ErroBanco& e) {
        if (e.Codigo() != kTabelaInexistente) {
            throw;
        }
        return {};
    }
    std::vector<std::pair<qint64, Dinheiro>> abertas;
    for (q.First(); !q.Eof(); q.Next()) {
        abertas.emplace_back(q.FieldByName("numped").AsInteger(), dinheiro(q.FieldByName("valor")));
    }
    return abertas;
}
