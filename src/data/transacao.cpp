/*
 * Runs writes as one server transaction. Transacao begins one when it is constructed, commits it
 * in Confirma and rolls it back if it is destroyed while still open. EmTransacao wraps a body in a
 * Transacao and repeats it after a deadlock.
 */
#include "transacao.h"

#include "conexao.h"
#include "erro_banco.h"

#include <QSqlError>

Transacao::Transacao(Conexao& conexao) : conexao_(conexao) {
    conexao_.ReconectaSePerdida();
    if (!conexao_.Banco().transaction()) {
        falha();
    }
    aberta_ = true;
}

// Recording the code marks a lost connection, so the next statement connects again.
void Transacao::falha() {
    const ErroBanco erro = ErroBanco::De(conexao_.Banco().lastError());
    conexao_.RegistraErro(erro.Codigo());
    throw erro;
}

Transacao::~Transacao() {
    if (aberta_) {
        conexao_.Banco().rollback();  // a lost connection has rolled back already
    }
}

void Transacao::Confirma() {
    // A failed commit throws while aberta_ is still true, so the destructor rolls back.
    if (!conexao_.Banco().commit()) {
        falha();
    }
    aberta_ = false;
    if (conexao_.AposConfirmar) {
        conexao_.AposConfirmar();
    }
}

void EmTransacao(Conexao& conexao, const std::function<void()>& corpo,
                 const std::function<void()>& antesDeCadaTentativa, int tentativas) {
    constexpr int kDeadlock = 1213;
    // With tentativas 3, a third deadlock is rethrown. Each failed attempt is rolled back during
    // unwinding, before the next attempt begins.
    for (int tentativa = 1;; ++tentativa) {
        if (antesDeCadaTentativa) {
            antesDeCadaTentativa();
        }
        try {
            Transacao transacao(conexao);
            corpo();
            transacao.Confirma();
            return;
        } catch (const ErroBanco& e) {
            if (e.Codigo() != kDeadlock || tentativa >= tentativas) {
                throw;
            }
        }
    }
}
