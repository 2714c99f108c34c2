/*
 * Settles held sales one by one. Resolve asks the person through Dialogos what to do with each
 * sale and asks for a supervisor, then calls EntregaComoNova or PoeDeLado. Both of these go
 * through registra, which checks the supervisor and the journal, inserts a contingenciaresolvida
 * row, and returns the JSON record that the journal keeps with its own settlement. Every refusal
 * comes as ErroBanco, which Resolve shows before it moves on to the next sale.
 */
#include "resolucao_retidas.h"

#include "locais/diario_local.h"
#include "registro/dialogos.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

#include <QJsonObject>

ResolucaoRetidas::ResolucaoRetidas(Conexao& conexao, DiarioLocal& diario, qint64 codcaixa)
    : conexao_(conexao), diario_(diario), codcaixa_(codcaixa) {}

// The settlement on the shop database first: a journal that could not take it afterwards is
// settled again, and recorded twice rather than never.
QJsonObject ResolucaoRetidas::registra(const ContingenciaDoCaixa::VendaRetida& venda, char acao,
                                       const QString& motivo, const Supervisor& supervisor) {
    // Zero is the default of Supervisor, so a supervisor that was never filled in is refused
    // before anything is written.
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
    // Sending as new passes a null reason, which goes as an empty text; reasons are capped at 120
    // characters and the server's refusal text at 250.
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
    // The record handed to the journal keeps the full reason and the supervisor's login, not the
    // capped values.
    return {{"acao", QString(QChar::fromLatin1(acao))},
            {"motivo", motivo},
            {"supervisor", supervisor.login},
            {"codsupervisor", supervisor.codusur}};
}

void ResolucaoRetidas::EntregaComoNova(const ContingenciaDoCaixa::VendaRetida& venda,
                                       const Supervisor& supervisor) {
    // The journal is settled only after registra returns, so a refusal from the server leaves the
    // journal's sale still held.
    diario_.EntregaComoNova(venda.local, registra(venda, 'N', {}, supervisor));
}

void ResolucaoRetidas::PoeDeLado(const ContingenciaDoCaixa::VendaRetida& venda,
                                 const QString& motivo, const Supervisor& supervisor) {
    // A blank or whitespace-only reason is refused before the server is touched; the trimmed
    // reason is what gets stored.
    if (motivo.trimmed().isEmpty()) {
        throw ErroBanco(QStringLiteral("Informe o motivo para deixar a venda de lado."));
    }
    diario_.PoeDeLado(venda.local, registra(venda, 'L', motivo.trimmed(), supervisor));
}

QString ResolucaoRetidas::Descricao(const ContingenciaDoCaixa::VendaRetida& v) {
    return QStringLiteral("Venda %1 de %2, operador %3:\n%4\nTotal %5\nRecusada pelo servidor: %6")
        .arg(v.provisorio, v.abertaEm.toString("dd/MM/yyyy HH:mm"), v.operador, v.itens.join('\n'),
             FormatFloat("##,##0.00", v.total.ParaDouble()), v.motivo);
}

int ResolucaoRetidas::Resolve(
    const std::vector<ContingenciaDoCaixa::VendaRetida>& retidas, Dialogos& dialogos,
    const std::function<std::optional<Supervisor>(const QString& assunto)>& supervisor) {
    int resolvidas = 0;
    for (const ContingenciaDoCaixa::VendaRetida& v : retidas) {
        // Yes sends the sale as new. No asks for confirmation and then for a reason; declining
        // either one, or leaving the reason blank, skips the sale and leaves it held.
        const bool comoNova = dialogos.Pergunta(
            "Venda retida",
            Descricao(v) + QStringLiteral("\n\nEnviar ao servidor como uma venda nova? (Não: "
                                          "deixar de lado, com um motivo)"),
            Icone::Pergunta);
        QString motivo;
        if (!comoNova) {
            if (!dialogos.Pergunta("Venda retida",
                                   QStringLiteral("Deixar de lado a venda %1? Ela não vai ao "
                                                  "servidor, e fica registrada com o motivo.")
                                       .arg(v.provisorio),
                                   Icone::Pergunta)) {
                continue;
            }
            // A cancelled input becomes an empty reason, which the next check treats as giving up.
            motivo = dialogos.Entrada("Venda retida", "Motivo:", QString()).value_or(QString());
            if (motivo.trimmed().isEmpty()) {
                continue;
            }
        }
        // The supervisor is asked only after the choice is made; nothing returned means the sale
        // is not released.
        const std::optional<Supervisor> quem =
            supervisor(QStringLiteral("venda retida %1").arg(v.provisorio));
        if (!quem) {
            continue;
        }
        try {
            if (comoNova) {
                EntregaComoNova(v, *quem);
            } else {
                PoeDeLado(v, motivo, *quem);
            }
        } catch (const ErroBanco& e) {
            dialogos.Mensagem("Venda retida", e.Mensagem(), Icone::Erro);
            continue;
        }
        ++resolvidas;
        dialogos.Mensagem(
            "Venda retida",
            comoNova
                ? QStringLiteral("A venda %1 vai ao servidor como uma venda nova.")
                      .arg(v.provisorio)
                : QStringLiteral("A venda %1 foi deixada de lado: %2").arg(v.provisorio, motivo),
            Icone::Informacao);
    }
    // Counts only the sales whose settlement reached both the server and the journal.
    return resolvidas;
}
