#include "contingencia_da_janela.h"

#include "contingency/atualizacao_retrato.h"
#include "contingency/contingencia.h"
#include "contingency/resolucao_retidas.h"
#include "data/dialogos.h"
#include "data/erro_banco.h"
#include "data/formato_numero.h"
#include "data/texto.h"
#include "liberacao_preco2.h"
#include "payment/pagamento.h"
#include "selling/caixa.h"

#include <utility>

ContingenciaDaJanela::ContingenciaDaJanela(Caixa& caixa, Dialogos& dialogos,
                                           std::function<void()> espelha)
    : caixa_(caixa), dialogos_(dialogos), espelha_(std::move(espelha)) {
    MostraLiberacao = [this](const QString& assunto) {
        Pagamento semPagamento(dialogos_);
        TfrmLiberacaoPreco2 w(caixa_, semPagamento, nullptr, QStringLiteral("VENDA RETIDA"));
        w.DefineAssunto(assunto);
        w.exec();
        return w.DescontoLiberado;
    };
}

ContingenciaDaJanela::~ContingenciaDaJanela() {
    caixa_.contingencia = nullptr;
}

bool ContingenciaDaJanela::Inicia(const QString& retrato, const QString& diario,
                                  int horasCopiaAntiga, const QString& verificador) {
    constexpr int kMinutosEntreCopias = 5;
    constexpr int kSegundosEntreEntregas = 5;
    contingencia_ = std::make_unique<Contingencia>(retrato, diario);
    contingencia_->HorasCopiaAntiga = horasCopiaAntiga;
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
        if (caixa_.EntrouSemServidor && !caixa_.EntraSemServidor()) {
            return false;
        }
        caixa_.RetomaVendaEmContingencia();
    } catch (const std::exception& e) {
        dialogos_.Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
        if (caixa_.EntrouSemServidor && !caixa_.EmContingencia()) {
            return false;
        }
    }
    entrega_->EmContingencia(caixa_.EmContingencia());
    entrega_->Inicia(kSegundosEntreEntregas);
    espelha_();
    return true;
}

void ContingenciaDaJanela::verificada(const EntregaEmSegundoPlano::Situacao& s) {
    if (s.servidorResponde) {
        caixa_.ServidorDeVolta();
    }
    if (!s.contaRecusada.isEmpty()) {
        caixa_.MostraContaRecusada(s.contaRecusada, s.pendentes);
    } else {
        caixa_.MostraPendentes(s.pendentes, s.resultado.entregues, s.recusadas,
                               s.resultado.outraMaquina);
    }
    entrega_->EmContingencia(caixa_.EmContingencia());
    espelha_();
    for (const QString& aviso : s.avisos) {
        dialogos_.Mensagem("Atenção", aviso, Icone::Aviso);
    }
}

void ContingenciaDaJanela::ComandoTerminado() {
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
    if (caixa_.EmContingencia()) {
        dialogos_.Mensagem("Venda retida",
                           "Uma venda retida é resolvida com o servidor de dados respondendo.",
                           Icone::Aviso);
        return;
    }
    ResolucaoRetidas resolucao(caixa_.conexao(), contingencia_->Diario(),
                               SoNumeros(caixa_.Sessao.CodCaixa).toLongLong());
    for (const ContingenciaDoCaixa::VendaRetida& v : retidas) {
        const QString descricao =
            QStringLiteral("Venda %1 de %2, operador %3:\n%4\nTotal %5\nRecusada pelo servidor: %6")
                .arg(v.provisorio, v.abertaEm.toString("dd/MM/yyyy HH:mm"), v.operador,
                     v.itens.join('\n'), FormatFloat("##,##0.00", v.total.ParaDouble()), v.motivo);
        const bool comoNova = dialogos_.Pergunta(
            "Venda retida",
            descricao + QStringLiteral("\n\nEnviar ao servidor como uma venda nova? (Não: deixar "
                                       "de lado, com um motivo)"),
            Icone::Pergunta);
        QString motivo;
        if (!comoNova) {
            if (!dialogos_.Pergunta("Venda retida",
                                    QStringLiteral("Deixar de lado a venda %1? Ela não vai ao "
                                                   "servidor, e fica registrada com o motivo.")
                                        .arg(v.provisorio),
                                    Icone::Pergunta)) {
                continue;
            }
            motivo = dialogos_.Entrada("Venda retida", "Motivo:", QString()).value_or(QString());
            if (motivo.trimmed().isEmpty()) {
                continue;
            }
        }
        const QString assunto = QStringLiteral("venda retida %1").arg(v.provisorio);
        if (!MostraLiberacao || !MostraLiberacao(assunto)) {
            continue;
        }
        const ResolucaoRetidas::Supervisor supervisor{
            SoNumeros(caixa_.Estado.CodSupervisorLiberacao).toLongLong(),
            caixa_.Estado.LoginSupervisorLiberacao};
        try {
            if (comoNova) {
                resolucao.EntregaComoNova(v, supervisor);
            } else {
                resolucao.PoeDeLado(v, motivo, supervisor);
            }
        } catch (const ErroBanco& e) {
            dialogos_.Mensagem("Venda retida", e.Mensagem(), Icone::Erro);
            continue;
        }
        dialogos_.Mensagem(
            "Venda retida",
            comoNova
                ? QStringLiteral("A venda %1 vai ao servidor como uma venda nova.")
                      .arg(v.provisorio)
                : QStringLiteral("A venda %1 foi deixada de lado: %2").arg(v.provisorio, motivo),
            Icone::Informacao);
    }
    if (entrega_) {
        entrega_->Pede();
    }
}
