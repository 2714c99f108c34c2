#include "resolucao_retidas.h"

#include "data/diario_local.h"
#include "data/erro_banco.h"
#include "data/query.h"
#include "data/texto.h"

#include <QJsonObject>

ResolucaoRetidas::ResolucaoRetidas(Conexao& conexao, DiarioLocal& diario, qint64 codcaixa)
    : conexao_(conexao), diario_(diario), codcaixa_(codcaixa) {}

// The settlement on the shop database first: a journal that could not take it afterwards is
// settled again, and recorded twice rather than never.
QJsonObject ResolucaoRetidas::registra(const ContingenciaDoCaixa::VendaRetida& venda, char acao,
                                       const QString& motivo, const Supervisor& supervisor) {
    if (supervisor.codusur == 0) {
        throw ErroBanco(QStringLiteral("Uma venda retida só é resolvida por um supervisor."));
    }
    // Delivered or settled meanwhile (the delivery goes on while the supervisor is asked).
    if (!diario_.Retida(venda.local)) {
        throw ErroBanco(
            QStringLiteral("A venda %1 já foi entregue ou resolvida.").arg(venda.provisorio));
    }
    Query q(conexao_);
    q.SQL = QStringList{
        "insert into contingenciaresolvida (diario, venda_local, provisorio, acao, motivo, valor,",
        " erro, codsupervisor, codcaixa, momento) values (:diario, :local, :provisorio, :acao,",
        " :motivo, :valor, :erro, :supervisor, :caixa, now())"};
    q.ParamByName("diario", diario_.Chave());
    q.ParamByName("local", venda.local);
    q.ParamByName("provisorio", venda.provisorio);
    q.ParamByName("acao", QString(QChar::fromLatin1(acao)));
    q.ParamByName("motivo", motivo.isNull() ? QStringLiteral("") : motivo.left(120));
    q.ParamByName("valor", venda.total.ParaSql());
    q.ParamByName("erro", venda.motivo.left(250));
    q.ParamByName("supervisor", supervisor.codusur);
    q.ParamByName("caixa", codcaixa_);
    q.ExecSQL();
    // The reason is recorded on the server, not logged: what a person types may name a customer.
    qWarning("Venda retida %s %s pelo supervisor \"%s\"", qUtf8Printable(venda.provisorio),
             acao == 'N' ? "enviada como venda nova" : "deixada de lado",
             qUtf8Printable(SemControles(supervisor.login)));
    return {{"acao", QString(QChar::fromLatin1(acao))},
            {"motivo", motivo},
            {"supervisor", supervisor.login},
            {"codsupervisor", supervisor.codusur}};
}

void ResolucaoRetidas::EntregaComoNova(const ContingenciaDoCaixa::VendaRetida& venda,
                                       const Supervisor& supervisor) {
    diario_.EntregaComoNova(venda.local, registra(venda, 'N', {}, supervisor));
}

void ResolucaoRetidas::PoeDeLado(const ContingenciaDoCaixa::VendaRetida& venda,
                                 const QString& motivo, const Supervisor& supervisor) {
    if (motivo.trimmed().isEmpty()) {
        throw ErroBanco(QStringLiteral("Informe o motivo para deixar a venda de lado."));
    }
    diario_.PoeDeLado(venda.local, registra(venda, 'L', motivo.trimmed(), supervisor));
}
