/*
 * Runs each refresh of the local copy through linha_, with a connection created on that side on
 * first use from parameters copied out of the main connection at construction. Pede, Inicia and
 * the timer queue a refresh only when none is queued. executa clears that flag as it starts, so a
 * request during a run queues exactly one more. Each run reconciles the operators, refreshes the
 * copy and hands the outcome back through linha_.Conta to AoTerminar or AoFalhar.
 */
#include "atualizacao_retrato.h"

#include "locais/verificador_local.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"

#include <optional>
#include <stdexcept>

AtualizacaoRetrato::AtualizacaoRetrato(const Conexao& principal, QString caminho, qint64 codfilial)
    : retrato_(std::move(caminho)), codfilial_(codfilial), modelo_(std::make_unique<Conexao>()) {
    // Copied once. modelo_ is never connected; each new conexao_ copies its parameters from it.
    modelo_->CopiaParametros(principal);
    QObject::connect(&relogio_, &QTimer::timeout, [this] { Pede(); });
}

AtualizacaoRetrato::~AtualizacaoRetrato() {
    relogio_.stop();
    // The timer stops first, so no Pede arrives during teardown. The lambda given to Encerra
    // releases the connection.
    linha_.Encerra([this] { conexao_.reset(); });
}

void AtualizacaoRetrato::Inicia(int minutos) {
    if (minutos > 0) {
        // 5 minutes gives 300000 ms. Zero or less starts no timer, and only Pede refreshes.
        relogio_.start(minutos * 60 * 1000);
    }
    Pede();
}

void AtualizacaoRetrato::Pede() {
    // exchange returns the previous value: true means a refresh is queued and has not started.
    if (pedido_.exchange(true)) {
        return;  // one is waiting to run already: it will read the newest data
    }
    linha_.Executa([this] { executa(); });
}

void AtualizacaoRetrato::executa() {
    // Cleared before the work, so a Pede during this run queues another run.
    pedido_ = false;
    auto conta = [this](std::function<void()> aviso) { linha_.Conta(std::move(aviso)); };
    try {
        if (!conexao_) {
            conexao_ = std::make_unique<Conexao>();
            conexao_->CopiaParametros(*modelo_);
            conexao_->Reconecta();
        }
        // The operators first and whatever the copy's fate: a block made online must reach the
        // logins without the server even when a table of the copy cannot be read.
        std::optional<QString> falhaOperadores;
        try {
            reconciliaOperadores();
        } catch (const std::exception& e) {
            falhaOperadores = QString::fromUtf8(e.what());
        }
        // The copy is refreshed even after the operators failed. Their failure is thrown only
        // afterwards, so it still ends in AoFalhar. If Atualiza throws, its error is the one
        // reported.
        const RetratoLocal::Resumo resumo = retrato_.Atualiza(*conexao_, codfilial_);
        if (falhaOperadores) {
            throw std::runtime_error("operadores sem servidor não conferidos: " +
                                     falhaOperadores->toStdString());
        }
        conta([this, resumo] {
            if (AoTerminar) {
                AoTerminar(resumo);
            }
        });
    } catch (const std::exception& e) {
        conta([this, erro = QString::fromUtf8(e.what())] {
            if (AoFalhar) {
                AoFalhar(erro);
            }
        });
    }
}

void AtualizacaoRetrato::reconciliaOperadores() {
    // An empty path skips the operators.
    if (CaminhoVerificador.isEmpty()) {
        return;
    }
    Query q(*conexao_);
    q.SQL = QStringList{"select login, senha, status from cadusuario"};
    q.Open();
    QHash<QString, VerificadorLocal::NoServidor> operadores;
    for (q.First(); !q.Eof(); q.Next()) {
        operadores.insert(q.FieldByName("login").AsString(),
                          {q.FieldByName("senha").AsVariant().toByteArray(),
                           q.FieldByName("status").AsString() == QLatin1String("N")});
    }
    // A new VerificadorLocal is used per refresh, on the refresh's own connection.
    VerificadorLocal(CaminhoVerificador).Reconcilia(conexao_->Database, operadores);
}
