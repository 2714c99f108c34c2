/*
 * Runs delivery rounds on a worker thread. The timer or a call to Pede queues a round, which opens
 * the journal once its file exists, checks that the shop database answers on a connection of its
 * own, and then hands the pending sales and the drawer's commands to the delivery. What the round
 * found goes back to the creating thread through AoVerificar. The journal and the connection are
 * made, used and dropped only inside the worker thread.
 */
#include "entrega_em_segundo_plano.h"

#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "turno/entrega_gaveta.h"
#include "valores/texto.h"

#include <QFileInfo>

#include <algorithm>

EntregaEmSegundoPlano::EntregaEmSegundoPlano(const Conexao& principal, QString diario,
                                             SessaoOperador sessao)
    : caminhoDiario_(std::move(diario)),
      sessao_(std::move(sessao)),
      modelo_(std::make_unique<Conexao>()) {
    // Only the settings are copied here; the working connection is built from them later, inside
    // the worker thread.
    modelo_->CopiaParametros(principal);
    QObject::connect(&relogio_, &QTimer::timeout, [this] { Pede(); });
}

EntregaEmSegundoPlano::~EntregaEmSegundoPlano() {
    relogio_.stop();
    // The timer stops first so no new round is queued; the journal and the connection are then
    // released in the thread that made them, before that thread ends.
    linha_.Encerra([this] {
        diario_.reset();
        conexao_.reset();
    });
}

void EntregaEmSegundoPlano::Inicia(int segundos) {
    relogio_.start(segundos * 1000);
    Pede();
}

void EntregaEmSegundoPlano::Pede() {
    // While a round is queued and has not yet started, further requests are dropped, so timer
    // ticks never pile up.
    if (pedido_.exchange(true)) {
        return;
    }
    linha_.Executa([this] { executa(); });
}

void EntregaEmSegundoPlano::executa() {
    // Cleared as the round starts, so a request arriving during this round queues one more after
    // it.
    pedido_ = false;
    Situacao situacao;
    try {
        if (!diario_ && QFileInfo::exists(caminhoDiario_)) {
            diario_ = std::make_unique<DiarioLocal>(caminhoDiario_);
        }
        situacao.pendentes = diario_ ? static_cast<int>(diario_->Pendentes().size()) : 0;
        const bool gavetaEspera = diario_ && !diario_->GavetaPendente().isEmpty();
        // Returning here also skips the report at the end, so AoVerificar is not called for an
        // idle round.
        if (situacao.pendentes == 0 && !gavetaEspera && !emContingencia_) {
            return;  // nothing to deliver and nobody waiting for the server
        }
        if (!conexao_) {
            conexao_ = std::make_unique<Conexao>();
            conexao_->CopiaParametros(*modelo_);
            conexao_->Reconecta();
        }
        // If the probe fails, ErroBanco jumps to the handler and servidorResponde stays false.
        Query sonda(*conexao_);
        sonda.SQL = QStringList{"select 1"};
        sonda.Open();
        situacao.servidorResponde = true;
        ultimoErro_.clear();
        if (diario_) {
            situacao.resultado =
                EntregaContingencia(*conexao_, *diario_, sessao_).EntregaPendentes();
            const QList<DiarioLocal::Venda> pendentes = diario_->Pendentes();
            situacao.pendentes = static_cast<int>(pendentes.size());
            situacao.recusadas = static_cast<int>(
                std::count_if(pendentes.begin(), pendentes.end(),
                              [](const DiarioLocal::Venda& v) { return !v.erro.isEmpty(); }));
            // The drawer's commands after the sales: a closing waits for both.
            situacao.gavetaPendente = EntregaGaveta(
                *conexao_, *diario_, SoNumeros(sessao_.CodFilial).toLongLong(), &situacao.avisos);
        }
    } catch (const ErroBanco& e) {
        if (e.ContaRecusada()) {
            situacao.contaRecusada = e.Mensagem();  // its connection took the settings file anew
        }
        // Outages are never logged, and any other message is logged once until a different one
        // appears.
        if (!e.SemConexao() && e.Mensagem() != ultimoErro_) {
            qWarning("Entrega das vendas em contingência: %s", qUtf8Printable(e.ParaLog()));
        }
        ultimoErro_ = e.Mensagem();
        conexao_.reset();  // a new connection next round
    } catch (const std::exception& e) {
        qWarning("Entrega das vendas em contingência: %s", e.what());
    }
    linha_.Conta([this, situacao] {
        if (AoVerificar) {
            AoVerificar(situacao);
        }
    });
}
