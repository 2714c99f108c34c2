/*
 * Ties the sale window to contingency mode. Inicia creates a Contingencia, a periodic local-copy
 * refresh (AtualizacaoRetrato) and a periodic background delivery (EntregaEmSegundoPlano), and
 * points caixa_.contingencia at the Contingencia until the destructor clears it. The callbacks
 * from both workers update the Caixa's state and then call espelha_ so the window redraws.
 * MostraPendentes shows the pending sales and resolves retained ones, which needs the server to
 * answer and a supervisor's release through MostraLiberacao.
 */
#include "contingencia_da_janela.h"

#include "contingency/atualizacao_retrato.h"
#include "contingency/contingencia.h"
#include "contingency/resolucao_retidas.h"
#include "liberacao_preco2.h"
#include "payment/pagamento.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "servidor/erro_banco.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

#include <utility>

ContingenciaDaJanela::ContingenciaDaJanela(Caixa& caixa, Dialogos& dialogos,
                                           std::function<void()> espelha)
    : caixa_(caixa), dialogos_(dialogos), espelha_(std::move(espelha)) {
    // The default release opens the price-release window with its own Pagamento. It returns
    // DescontoLiberado, which resolveRetidas reads as a yes or no.
    MostraLiberacao = [this](const QString& assunto) {
        Pagamento semPagamento(dialogos_);
        TfrmLiberacaoPreco2 w(caixa_, semPagamento, nullptr, QStringLiteral("VENDA RETIDA"));
        w.DefineAssunto(assunto);
        w.exec();
        return w.DescontoLiberado;
    };
}

ContingenciaDaJanela::~ContingenciaDaJanela() {
    // The Caixa keeps a raw pointer, which must not outlive the contingencia_ destroyed with this
    // object.
    caixa_.contingencia = nullptr;
}

bool ContingenciaDaJanela::Inicia(const QString& retrato, const QString& diario,
                                  int horasCopiaAntiga, const QString& verificador) {
    constexpr int kMinutosEntreCopias = 5;
    constexpr int kSegundosEntreEntregas = 5;
    contingencia_ = std::make_unique<Contingencia>(retrato, diario);
    contingencia_->HorasCopiaAntiga = horasCopiaAntiga;
    // The pointer is set first, so every Caixa call below already sees the contingency.
    caixa_.contingencia = contingencia_.get();
    retrato_ = std::make_unique<AtualizacaoRetrato>(
        caixa_.conexao(), retrato, SoNumeros(caixa_.Sessao.CodFilial).toLongLong());
    retrato_->AoFalhar = [this](const QString& erro) {
        qWarning("Cópia local para a contingência não atualizada: %s", qUtf8Printable(erro));
        caixa_.CopiaNaoAtualizada();
        espelha_();
    };
    retrato_->AoTerminar = [this](const RetratoLocal::Resumo&) {
        caixa_.CopiaAtualizada();
        espelha_();
    };
    // The origin takes the configured server list, or just Server when that list is empty.
    contingencia_->DefineOrigem({caixa_.conexao().Database,
                                 caixa_.conexao().Servidores.isEmpty()
                                     ? QStringList{caixa_.conexao().Server}
                                     : caixa_.conexao().Servidores,
                                 SoNumeros(caixa_.Sessao.CodFilial).toLongLong()});
    retrato_->CaminhoVerificador = verificador;
    retrato_->Inicia(kMinutosEntreCopias);
    entrega_ = std::make_unique<EntregaEmSegundoPlano>(caixa_.conexao(), diario, caixa_.Sessao);
    entrega_->AoVerificar = [this](const EntregaEmSegundoPlano::Situacao& s) { verificada(s); };
    try {
        // Starting without a server fails when EntraSemServidor refuses. The return comes before
        // entrega_->Inicia, so deliveries never start.
        if (caixa_.EntrouSemServidor && !caixa_.EntraSemServidor()) {
            return false;
        }
        caixa_.RetomaVendaAberta();
    } catch (const std::exception& e) {
        dialogos_.Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
        // After an error, starting without a server while not in contingency leaves nothing to
        // work with. In every other case the start goes on.
        if (caixa_.EntrouSemServidor && !caixa_.EmContingencia()) {
            return false;
        }
    }
    // The delivery is told the current mode before it starts.
    entrega_->EmContingencia(caixa_.EmContingencia());
    entrega_->Inicia(kSegundosEntreEntregas);
    espelha_();
    return true;
}

void ContingenciaDaJanela::verificada(const EntregaEmSegundoPlano::Situacao& s) {
    if (s.servidorResponde) {
        // A responding server is reported to the Caixa before the pending counts are shown.
        caixa_.ServidorDeVolta();
    }
    if (!s.contaRecusada.isEmpty()) {
        caixa_.MostraContaRecusada(s.contaRecusada, s.pendentes);
    } else {
        caixa_.MostraPendentes(s.pendentes, s.resultado.entregues, s.recusadas,
                               s.resultado.outraMaquina);
    }
    // Contingency may have changed above, so the delivery is told the mode again.
    entrega_->EmContingencia(caixa_.EmContingencia());
    espelha_();
    // Warnings are shown after espelha_, so the window behind the modal messages is already
    // current.
    for (const QString& aviso : s.avisos) {
        dialogos_.Mensagem("Atenção", aviso, Icone::Aviso);
    }
}

void ContingenciaDaJanela::ComandoTerminado() {
    // entrega_ is null until Inicia has run.
    if (entrega_) {
        entrega_->EmContingencia(caixa_.EmContingencia());
    }
}

void ContingenciaDaJanela::AtualizaCopia() {
    if (retrato_) {
        retrato_->Pede();
    }
}

void ContingenciaDaJanela::MostraPendentes() {
    if (!contingencia_) {
        return;
    }
    // When the diary was adopted, a delivery is requested right away.
    if (contingencia_->AdotaDiarioSePedido(dialogos_) && entrega_) {
        entrega_->Pede();
    }
    dialogos_.Mensagem("Vendas em Contingência", contingencia_->ResumoPendentes(),
                       Icone::Informacao);
    resolveRetidas();
}

void ContingenciaDaJanela::resolveRetidas() {
    const std::vector<ContingenciaDoCaixa::VendaRetida> retidas = contingencia_->Retidas();
    if (retidas.empty()) {
        return;
    }
    // Retained sales are resolved only while the server answers.
    if (caixa_.EmContingencia()) {
        dialogos_.Mensagem("Venda retida",
                           "Uma venda retida é resolvida com o servidor de dados respondendo.",
                           Icone::Aviso);
        return;
    }
    ResolucaoRetidas resolucao(caixa_.conexao(), contingencia_->Diario(),
                               SoNumeros(caixa_.Sessao.CodCaixa).toLongLong());
    const int resolvidas = resolucao.Resolve(
        retidas, dialogos_,
        [this](const QString& assunto) -> std::optional<ResolucaoRetidas::Supervisor> {
            // With no release, or no release handler, nullopt is returned and the sale stays
            // retained.
            if (!MostraLiberacao || !MostraLiberacao(assunto)) {
                return std::nullopt;
            }
            return ResolucaoRetidas::Supervisor{
                SoNumeros(caixa_.Estado.CodSupervisorLiberacao).toLongLong(),
                caixa_.Estado.LoginSupervisorLiberacao};
        });
    // With nothing resolved, no delivery is requested.
    if (resolvidas == 0) {
        return;
    }
    if (entrega_) {
        entrega_->Pede();
    }
}
