// A transaction on a node of a Galera cluster. The node rolls an open transaction back when
// another node's write to the same rows is applied first, even while the transaction's own
// statements are running; in a session that commits each statement on its own, the rest of the
// batch then runs outside any transaction, every statement committed as it ends, and the COMMIT
// that follows answers as if all went well. Seen on MariaDB 10.11: an item's row committed
// without its stock taken, a finishing's tender rows and receivables without their sale, or
// twice, with the register told nothing. So on a cluster node:
//   - the session stops committing each statement on its own for the life of the transaction
//     (autocommit=0): what runs after a rollback opens a transaction of its own, which only a
//     COMMIT would keep;
//   - the START marks the transaction with a savepoint, which a rollback takes with it, and the
//     COMMIT follows its release: a transaction that is not the one started (what ran after a
//     rollback) is refused as a write conflict (1213) and rolled back, never committed;
//   - every statement of a transaction but its START follows a guard that stops the batch, with
//     the same conflict, once no transaction is open, so that a rolled-back command stops early;
//   - the START reads which transaction the session last wrote, and the COMMIT reads it again:
//     a transaction whose statements changed rows and that left it unchanged was rolled back
//     between the release and the COMMIT, and is a write conflict too.
// EmTransacao runs a conflict again whole (a command with a key first looks its key up).
// One server alone never does this, and its statements travel as they are.
#include "conexao.h"

#include "erro_banco.h"

#include <algorithm>

namespace {

constexpr int kDeadlock = 1213;

const QString& guarda() {
    static const QString texto = QStringLiteral(
        "begin not atomic if @@in_transaction = 0 then signal sqlstate '40001' set mysql_errno = "
        "1213, message_text = 'transaction rolled back by the cluster'; end if; end");
    return texto;
}

const QString& marca() {
    static const QString texto = QStringLiteral("savepoint pdv_transacao");
    return texto;
}

// The savepoint missing (1305): the transaction open is not the one the START began.
const QString& conferePelaMarca() {
    static const QString texto = QStringLiteral(
        "begin not atomic declare exit handler for 1305 signal sqlstate '40001' set mysql_errno "
        "= 1213, message_text = 'transaction rolled back by the cluster'; release savepoint "
        "pdv_transacao; end");
    return texto;
}

const QString& leGtid() {
    static const QString texto = QStringLiteral("select wsrep_last_written_gtid()");
    return texto;
}

const QString& comCommitUmAUm() {
    static const QString texto = QStringLiteral("set session autocommit=1");
    return texto;
}

bool ehInicio(const QString& sql) {
    return sql == QLatin1String("start transaction");
}

QString primeiroValor(const Resposta& resposta) {
    return resposta.linhas.empty() || resposta.linhas.front().empty()
               ? QString()
               : resposta.linhas.front().front().toString();
}

}  // namespace

void Conexao::iniciaNoCluster() {
    escreveuNaTransacao_ = false;
    gtidNoInicio_.clear();
    adiados_.insert(adiados_.begin(),
                    {QStringLiteral("set session autocommit=0"), QStringLiteral("autocommit")});
    adiados_.push_back({marca(), QStringLiteral("marca da transação")});
    adiados_.push_back({leGtid(), leGtid(), this,
                        [this](Resposta& resposta) { gtidNoInicio_ = primeiroValor(resposta); }});
}

std::vector<Conexao::Adiado> Conexao::comGuardas(std::vector<Adiado> lista) {
    if (!noCluster_ || !emTransacao_) {
        return lista;
    }
    std::vector<Adiado> guardada;
    guardada.reserve(2 * lista.size() + 1);
    // Begun in an earlier batch, unless its START is among these statements.
    bool iniciada =
        std::none_of(lista.cbegin(), lista.cend(), [](const Adiado& a) { return ehInicio(a.sql); });
    for (Adiado& a : lista) {
        if (iniciada) {
            guardada.push_back({guarda(), QStringLiteral("guarda da transação")});
        }
        iniciada = iniciada || ehInicio(a.sql);
        guardada.push_back(std::move(a));
    }
    // The statement sent now follows one too.
    guardada.push_back({guarda(), QStringLiteral("guarda da transação")});
    return guardada;
}

// A statement that changed rows (a read's count is of the rows it returns): a transaction that
// changed none is not written to the cluster, and its COMMIT leaves the count as it was.
void Conexao::notaEscrita() {
    if (noCluster_ && emTransacao_ && ligacao_.Atual().nomes.isEmpty() &&
        ligacao_.Atual().afetadas > 0) {
        escreveuNaTransacao_ = true;
    }
}

void Conexao::enviaCommit() {
    if (!noCluster_) {
        Envia(QStringLiteral("commit"), QStringLiteral("commit"));
        return;
    }
    // A refusal up to the COMMIT's own answer leaves the transaction to be rolled back (and the
    // session's autocommit put back) by DesfazTransacao.
    Envia(conferePelaMarca() + QStringLiteral("\n;\ncommit\n;\n") + comCommitUmAUm() +
              QStringLiteral("\n;\n") + leGtid(),
          QStringLiteral("commit"));
    ProximaResposta(QStringLiteral("commit"));
    QString depois;
    try {
        ProximaResposta(comCommitUmAUm());
        ProximaResposta(leGtid());
        depois = primeiroValor(RespostaAtual());
        SemResultadoAMais(leGtid());
    } catch (const ErroBanco& e) {
        // The COMMIT answered, and what followed met the conflict: the node ended the
        // transaction either way (committed it, or rolled it back before the COMMIT came). Asked
        // once more, on their own, the count says which.
        if (e.Codigo() != kDeadlock ||
            !ligacao_.Envia(comCommitUmAUm() + QStringLiteral("\n;\n") + leGtid()) ||
            !ligacao_.Proxima()) {
            perdida_ = true;  // the session's autocommit unknown: a new one for what follows
            ligacao_.Fecha();
            throw;
        }
        depois = primeiroValor(ligacao_.Atual());
        ligacao_.Proxima();
    }
    if (escreveuNaTransacao_ && depois == gtidNoInicio_) {
        qWarning(
            "Servidor de dados %s (cluster) desfez a transação antes do COMMIT: ela será "
            "feita de novo, inteira",
            qUtf8Printable(Server));
        throw Falha(ErroBanco(QStringLiteral("Transação desfeita pelo cluster"), kDeadlock));
    }
}

// After a ROLLBACK the session commits each statement on its own again; when either fails, the
// connection is not trusted with what follows (a statement kept uncommitted), and a new one
// takes its place.
void Conexao::desfazNoCluster() {
    if (!ligacao_.Envia(QStringLiteral("rollback\n;\n") + comCommitUmAUm()) ||
        !ligacao_.Proxima() || ligacao_.Proxima() || ligacao_.UltimoErro().codigo != 0) {
        perdida_ = true;
        ligacao_.Fecha();
    }
}
