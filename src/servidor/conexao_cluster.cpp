// A transaction on a node of a Galera cluster. The node rolls an open transaction back when
// another node's write to the same rows is applied first, even while the transaction's own
// statements are running; the rest of the batch then runs outside any transaction, every
// statement committed on its own, and the COMMIT that follows answers as if all went well. Seen
// on MariaDB 10.11: a finishing's tender rows and receivables committed without their sale, or
// twice, with the register told nothing. So on a cluster node:
//   - every statement of a transaction but its START follows a guard that stops the batch, with a
//     write conflict (1213), once no transaction is open;
//   - the START reads which transaction the session last wrote, and the COMMIT reads it again:
//     a transaction whose statements changed rows and that left it unchanged was not committed,
//     and is a write conflict, which EmTransacao runs again whole (a command with a key first
//     looks its key up).
// One server alone never does this, and its statements travel as they are.
#include "conexao.h"

#include "erro_banco.h"

namespace {

constexpr int kDeadlock = 1213;

const QString& guarda() {
    static const QString texto = QStringLiteral(
        "begin not atomic if @@in_transaction = 0 then signal sqlstate '40001' set mysql_errno = "
        "1213, message_text = 'transaction rolled back by the cluster'; end if; end");
    return texto;
}

const QString& leGtid() {
    static const QString texto = QStringLiteral("select wsrep_last_written_gtid()");
    return texto;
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
    adiados_.push_back({leGtid(), leGtid(), this,
                        [this](Resposta& resposta) { gtidNoInicio_ = primeiroValor(resposta); }});
}

std::vector<Conexao::Adiado> Conexao::comGuardas(std::vector<Adiado> lista) {
    if (!noCluster_ || !emTransacao_) {
        return lista;
    }
    std::vector<Adiado> guardada;
    guardada.reserve(2 * lista.size() + 1);
    auto guardaAntes = [&] {
        if (!guardada.empty()) {  // the START itself needs none
            guardada.push_back({guarda(), QStringLiteral("guarda da transação")});
        }
    };
    for (Adiado& a : lista) {
        if (a.sql != QLatin1String("start transaction")) {
            guardaAntes();
        }
        guardada.push_back(std::move(a));
    }
    // The statement sent now follows one too (the transaction has begun: its START is among the
    // statements waiting, or was sent before).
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
    Envia(QStringLiteral("commit\n;\n") + leGtid(), QStringLiteral("commit"));
    QString depois;
    try {
        ProximaResposta(leGtid());
        depois = primeiroValor(RespostaAtual());
        SemResultadoAMais(leGtid());
    } catch (const ErroBanco& e) {
        // The COMMIT answered, and the read after it met the conflict: the node ended the
        // transaction either way (committed it once more itself, or rolled it back before the
        // COMMIT came). Asked once more, on its own, the count says which.
        if (e.Codigo() != kDeadlock || !ligacao_.Envia(leGtid())) {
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
