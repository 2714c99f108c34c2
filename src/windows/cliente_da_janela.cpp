/*
 * Feeds the customer-facing views held by a LadoDoCliente from the register's state. Acompanha
 * builds a VendaVista from the Caixa's items and sale flags, Encerrando and MostraPagamento push
 * totals and payment amounts, and Despede announces the closed register. The optional pole display
 * is created by IniciaVisor and registered as one of the side's views, and Despede removes it
 * before destroying it.
 */
#include "cliente_da_janela.h"

#include "desc_especial.h"
#include "selling/caixa.h"

void ClienteDaJanela::IniciaVisor(const VisorCliente::Configuracao& configuracao,
                                  std::function<void(const QString&)> aoMudarEstado) {
    visor_ = std::make_unique<VisorCliente>(configuracao);
    visor_->AoMudarEstado = std::move(aoMudarEstado);
    lado_.Adiciona(visor_.get());
}

QString ClienteDaJanela::Loja() const {
    const Query& p = caixa_.qryParametros;
    // Returns an empty name when the parameters query is not open or has no "nomefilial" column.
    // The PIX handler below falls back to the code's own name in that case.
    return p.Active() && p.TemCampo(QStringLiteral("nomefilial"))
               ? p.FieldByName("nomefilial").AsString()
               : QString();
}

void ClienteDaJanela::Despede() {
    lado_.Fechado(Loja());
    if (visor_) {
        lado_.Retira(visor_.get());
        visor_.reset();  // shows the closed register, then its thread ends
    }
}

void ClienteDaJanela::Acompanha(bool caixaFechado) {
    // With no views registered, no snapshot is built.
    if (!lado_.TemVistas()) {
        return;
    }
    VendaVista v;
    for (const ListaItens::Item& i : caixa_.Itens.Itens()) {
        // The unit price goes through unrounded, while the line's net value is rounded to two
        // decimals.
        v.itens.push_back({i.coditem, i.descricao, i.qt, Dinheiro::DeDouble(i.punit),
                           Dinheiro::DeDouble(i.vlliq).Arredondado(2), i.und});
    }
    v.aberta = caixa_.Estado.CupomAberto;
    v.finalizada = caixa_.Estado.VendaFinalizada;
    // The total is parsed from the label's text, so the customer sees the same figure as the
    // cashier.
    v.total = Dinheiro::DeTexto(caixa_.Tela.lblTotal);
    v.troco = caixa_.Estado.TrocoVenda;
    v.liquido = caixa_.Estado.LiquidoVenda;
    v.loja = Loja();
    v.caixaFechado = caixaFechado;
    lado_.Acompanha(v);
}

void ClienteDaJanela::Encerrando() {
    if (caixa_.Estado.CupomAberto) {
        lado_.Total(Dinheiro::DeTexto(caixa_.Tela.lblTotal));
    }
}

void ClienteDaJanela::MostraPagamento(TfrmDescEspecial& pagamento) {
    pagamento.AoMudarValores = [this](const TelaPagamento& t) {
        // The amount paid is the sum of the six tender fields, and the amount due passed along is
        // the order value plus delivery.
        const Dinheiro pago = t.edtDinheiro + t.EdtCartao + t.edtDebito + t.edtPIX +
                              t.edtPromissoria + t.edtVlCredito;
        lado_.Pagamento(t.edtVlPedido + t.edtVlEntrega, t.edtVlDesc, pago, t.edtTroco);
    };
    // The existing handler is copied before being replaced, so the wrapper can chain to it rather
    // than call itself.
    auto mostraPix = pagamento.MostraPix;
    pagamento.MostraPix = [this, mostraPix](const CobrancaPix::Codigo& codigo,
                                            TfrmDescEspecial::ConfirmacaoPix& confirmacao) {
        const QString nome = Loja();
        // The shop's own name is preferred, and the PIX code's name is used only when Loja() is
        // empty.
        lado_.Pix(codigo.payload, codigo.valor, nome.isEmpty() ? codigo.nome : nome);
        return mostraPix(codigo, confirmacao);  // the window then shows its amounts again
    };
    pagamento.exec();
    // Left (Esc) or closed unpaid: no change is owed, the sale's total stands.
    if (caixa_.Estado.CupomAberto && !caixa_.Estado.VendaFinalizada) {
        lado_.Total(Dinheiro::DeTexto(caixa_.Tela.lblTotal));
    }
}
