#pragma once

#include "payment/finalizacao_venda.h"
#include "selling/caixa.h"
#include "valores/dinheiro.h"

// The payment window as a cashier fills it: cash for the sale's total, then "FINALIZAR". A
// finishing the register refused leaves the sale open, as the window does.
inline void PagaEmDinheiroNaJanela(Caixa& caixa, Dialogos& dialogos) {
    Pagamento pagamento(dialogos);
    FinalizacaoVenda finalizacao(caixa, pagamento);
    pagamento.DefineValorPedido(Dinheiro::DeTexto(caixa.Tela.lblTotal));
    pagamento.Tela.edtDinheiro = Dinheiro::DeTexto(caixa.Tela.lblTotal);
    pagamento.Alterado(Pagamento::Campo::Dinheiro);
    if (!finalizacao.btnFinalizarClick(EntradaFinalizacao{})) {
        caixa.Estado.VendaFinalizada = false;
    }
}
