#include "transacao.h"

#include "conexao.h"
#include "erro_banco.h"

#include <QElapsedTimer>
#include <QSqlError>

Transacao::Transacao(Conexao& conexao) : conexao_(conexao) {
    conexao_.ReconectaSePerdida();
    conexao_.IniciaTransacao();
    aberta_ = true;
}

Transacao::~Transacao() {
    if (aberta_) {
        conexao_.DesfazTransacao();
    }
}

void Transacao::Confirma(Confirmacao como) {
    conexao_.ConfirmaTransacao(
        como == Confirmacao::ComOsComandos);  // a failure leaves the rollback to the destructor
    aberta_ = false;
    if (conexao_.AposConfirmar) {
        conexao_.AposConfirmar();
    }
}

namespace {

void emTransacao(Conexao& conexao, const std::function<void()>& corpo,
                 const std::function<void()>& antesDeCadaTentativa, int tentativas,
                 Confirmacao como, const std::function<bool()>& feito) {
    constexpr int kDeadlock = 1213;
    constexpr int kEsperaPorTrava = 1205;  // a lock waited for longer than the session allows
    // Running the body again after a lock was waited out (1205) would hold the register past its
    // time limit: a conflict is run again only while the command has used little of it.
    // Half the shortest lock wait (1 s), which the server may end a few milliseconds early.
    constexpr qint64 kTempoParaOutraTentativaMs = 500;
    if (conexao.EmTransacao()) {
        // Inside a larger transaction (a sale delivered after an outage, all of its commands in
        // one): the body joins it, and the outer one commits, rolls back or runs again.
        corpo();
        return;
    }
    QElapsedTimer comando;
    comando.start();
    bool reconectou = false;
    for (int tentativa = 1;; ++tentativa) {
        if (antesDeCadaTentativa) {
            antesDeCadaTentativa();
        }
        bool confirmando = false;
        QElapsedTimer relogio;
        relogio.start();
        try {
            Transacao transacao(conexao);
            corpo();
            confirmando = true;
            transacao.Confirma(como);
            return;
        } catch (const ErroBanco& e) {
            // An outage before the COMMIT took the whole transaction with the connection: it runs
            // once more on a new one. At the COMMIT nobody knows: the caller looks it up.
            const bool aTempo = !reconectou && conexao.HaTempoParaRepetir(relogio);
            // A refusal the server gave (its error number) stopped the batch before its COMMIT:
            // nothing of it stays. A cut, or a failure of nobody knows what, may have come after.
            const bool emDuvida = e.SemConexao() || e.Codigo() == 0;
            if (confirmando && feito && emDuvida && (aTempo || !e.SemConexao())) {
                bool jaFeito = false;
                try {
                    jaFeito = feito();
                } catch (const ErroBanco&) {
                    throw e;  // still no server: the cut is what the cashier hears of
                }
                if (jaFeito) {
                    return;
                }
                if (e.SemConexao()) {
                    reconectou = true;
                    continue;
                }
            }
            // A try after the first that meets its own key: an earlier try was committed after
            // all (a cluster node that finished it while the register heard of a conflict).
            constexpr int kRepetido = 1062;
            if (feito && tentativa > 1 && e.Codigo() == kRepetido && feito()) {
                return;
            }
            const bool outraConexao = e.SemConexao() && !confirmando && aTempo;
            const bool conflito = (e.Codigo() == kDeadlock || e.Codigo() == kEsperaPorTrava) &&
                                  comando.elapsed() < kTempoParaOutraTentativaMs;
            if ((!conflito && !outraConexao) || tentativa >= tentativas) {
                throw;
            }
            // On a cluster the conflict may be with this very command, done meanwhile through
            // another node (a frozen node's batch run when it woke): it is not done again.
            if (conflito && feito && e.Codigo() == kDeadlock && conexao.NoCluster() && feito()) {
                return;
            }
            reconectou = reconectou || outraConexao;
        }
    }
}

}  // namespace

void EmTransacao(Conexao& conexao, const std::function<void()>& corpo,
                 const std::function<void()>& antesDeCadaTentativa, int tentativas) {
    emTransacao(conexao, corpo, antesDeCadaTentativa, tentativas, Confirmacao::Sozinha, {});
}

void EmTransacaoComChave(Conexao& conexao, const std::function<void()>& corpo,
                         const std::function<bool()>& feito,
                         const std::function<void()>& antesDeCadaTentativa) {
    emTransacao(conexao, corpo, antesDeCadaTentativa, 5, Confirmacao::ComOsComandos, feito);
}
