#pragma once

#include "entrega_contingencia.h"

#include "linha_de_trabalho.h"

#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class Conexao;

// Watches, on a thread and a connection of its own, for the shop database to answer again while
// the register sells in contingency or has sales waiting in the journal; then delivers them
// (EntregaContingencia) while the cashier goes on selling. What it finds is told on the thread
// that created it.
class EntregaEmSegundoPlano {
public:
    struct Situacao {
        bool servidorResponde = false;
        int pendentes = 0;       // sales still waiting after this round
        int recusadas = 0;       // of which the shop database refused (with their reasons)
        int gavetaPendente = 0;  // the drawer's commands still waiting
        EntregaContingencia::Resultado resultado;
        // The server refused the register's account (its passwords): nothing can be delivered
        // until a person mends it, so it is said, not only logged.
        QString contaRecusada;
        // What the delivery could not do with something the cashier typed (said to the cashier).
        QStringList avisos;
    };

    EntregaEmSegundoPlano(const Conexao& principal, QString diario, SessaoOperador sessao);
    ~EntregaEmSegundoPlano();
    EntregaEmSegundoPlano(const EntregaEmSegundoPlano&) = delete;
    EntregaEmSegundoPlano& operator=(const EntregaEmSegundoPlano&) = delete;

    std::function<void(const Situacao&)> AoVerificar;

    // A round now and then every `segundos`.
    void Inicia(int segundos);
    void Pede();
    // The window sells in contingency: the rounds look for the server even with nothing waiting.
    void EmContingencia(bool sim) { emContingencia_ = sim; }

private:
    void executa();

    QString caminhoDiario_;
    SessaoOperador sessao_;
    std::unique_ptr<Conexao> modelo_;
    std::unique_ptr<Conexao> conexao_;  // lives and dies in the delivery's thread
    std::unique_ptr<DiarioLocal> diario_;
    QString ultimoErro_;  // logged once, not at every round (the delivery's thread)
    std::atomic<bool> pedido_{false};
    std::atomic<bool> emContingencia_{false};
    QTimer relogio_;
    LinhaDeTrabalho linha_;
};
