#pragma once

#include "locais/retrato_local.h"

#include "linha_de_trabalho.h"

#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class Conexao;

// Keeps the local copy of what selling needs fresh: after the login, then every few minutes and
// whenever asked, on a connection and a thread of its own, so the window never waits for it. A
// refresh asked for while one runs is done once that one ends; what happened is told on the
// thread that created this object.
class AtualizacaoRetrato {
public:
    // The copy's connection opens on first use with the parameters of `principal`.
    AtualizacaoRetrato(const Conexao& principal, QString caminho, qint64 codfilial);
    ~AtualizacaoRetrato();
    AtualizacaoRetrato(const AtualizacaoRetrato&) = delete;
    AtualizacaoRetrato& operator=(const AtualizacaoRetrato&) = delete;

    // The local verifier of the operators' logins (VerificadorLocal): each refresh drops the
    // operators the shop database removed, blocked or gave another password. Empty: none.
    QString CaminhoVerificador;

    std::function<void(const RetratoLocal::Resumo&)> AoTerminar;
    std::function<void(const QString& erro)> AoFalhar;

    // A refresh now, and then one every `minutos` (0: only when asked).
    void Inicia(int minutos);
    void Pede();
    const QString& Caminho() const { return retrato_.Caminho(); }

private:
    void executa();
    void reconciliaOperadores();

    RetratoLocal retrato_;
    qint64 codfilial_;
    std::unique_ptr<Conexao> modelo_;   // the register's parameters, never opened
    std::unique_ptr<Conexao> conexao_;  // lives and dies in the refresh's thread
    std::atomic<bool> pedido_{false};
    QTimer relogio_;
    LinhaDeTrabalho linha_;
};
