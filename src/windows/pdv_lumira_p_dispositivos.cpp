// The devices at the till beside the printer: the customer's pole display and the checkout
// scale, and what they say on the status line.
#include "pdv_lumira_p.h"

// A device at the till that went away (its message) or came back (empty), said on the status line
// once, while the line has nothing else to say; `dito` is what was said of it last.
std::function<void(const QString&)> TfrmPdvLumiraP::ditoNaLinhaDeEstado(QString& dito) {
    return [this, &dito](const QString& mensagem) {
        QString& linha = caixa_.Tela.lblConexao;
        if (mensagem.isEmpty() ? linha == dito : linha.isEmpty()) {
            linha = mensagem;
        }
        dito = mensagem;
        Espelha();
    };
}

void TfrmPdvLumiraP::IniciaVisor(const VisorCliente::Configuracao& configuracao) {
    cliente_.IniciaVisor(configuracao, ditoNaLinhaDeEstado(mensagemVisor_));
    cliente_.Acompanha(gaveta_.MotivoFechado().has_value());
}

void TfrmPdvLumiraP::IniciaBalanca(const Balanca::Configuracao& configuracao) {
    if (!ProtocoloBalancaPorNome(configuracao.protocolo)) {
        qWarning(
            "Balança: protocolo \"%s\" desconhecido ([Balanca] Protocolo= em "
            "pdv-lumira.conf)",
            qUtf8Printable(configuracao.protocolo));
    }
    balanca_ = std::make_unique<BalancaEmSegundoPlano>(configuracao);
    balanca_->AoMudarEstado = ditoNaLinhaDeEstado(mensagemBalanca_);
    caixa_.LePesoDaBalanca = [this]() -> Caixa::PesoDaBalanca {
        const LeituraBalanca leitura = balanca_->Le();
        if (leitura.situacao == LeituraBalanca::Situacao::Estavel && leitura.gramas > 0) {
            return {Balanca::Quilos(leitura.gramas), {}};
        }
        return {std::nullopt, Balanca::Mensagem(leitura, balanca_->Porta())};
    };
}
