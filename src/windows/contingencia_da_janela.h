#pragma once

#include "contingency/entrega_em_segundo_plano.h"

#include <QString>
#include <functional>
#include <memory>

class AtualizacaoRetrato;
class Caixa;
class Contingencia;
class Dialogos;

// The sale window's pieces for selling through an outage, wired to its register: the journal and
// local copy (Contingencia), the copy's refresh (AtualizacaoRetrato) and the journal's delivery
// (EntregaEmSegundoPlano), each of the last two on a thread of its own, whose news reach the
// register's status line and the screen (Espelha).
class ContingenciaDaJanela {
public:
    ContingenciaDaJanela(Caixa& caixa, Dialogos& dialogos, std::function<void()> espelha);
    ~ContingenciaDaJanela();

    // TfrmPdvLumiraP::IniciaContingencia.
    bool Inicia(const QString& retrato, const QString& diario, int horasCopiaAntiga,
                const QString& verificador);

    // "ATUALIZAR CÓPIA PARA CONTINGÊNCIA": the local copy made now (after the back office changed
    // prices, say).
    void AtualizaCopia();
    // "VENDAS EM CONTINGÊNCIA": the journal's sales still waiting for the server, and why the
    // server refused any of them; a journal from another machine is first offered to be taken.
    // Then each sale held for a person is shown with what it holds and why, and a supervisor
    // sends it as a new sale or sets it aside with a reason (ResolucaoRetidas).
    void MostraPendentes();
    // The supervisor's login for a held sale (the release window); true when one released it,
    // who in the register's state as a price release leaves it. Tests answer it.
    std::function<bool(const QString& assunto)> MostraLiberacao;

    // After each command of the window: the delivery learns whether the register sells in
    // contingency now.
    void ComandoTerminado();

private:
    void verificada(const EntregaEmSegundoPlano::Situacao& situacao);
    void resolveRetidas();

    Caixa& caixa_;
    Dialogos& dialogos_;
    std::function<void()> espelha_;
    std::unique_ptr<Contingencia> contingencia_;
    std::unique_ptr<AtualizacaoRetrato> retrato_;
    std::unique_ptr<EntregaEmSegundoPlano> entrega_;
};
