#pragma once

// The payment window of the benchmarks' cashiers: the whole sale in cash, finished at once.
#include "payment/finalizacao_venda.h"
#include "payment/pagamento.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"

inline void PagaEmDinheiro(Caixa& caixa, Dialogos& dialogos) {
    Pagamento pagamento(dialogos);
    FinalizacaoVenda finalizacao(caixa, pagamento);
    pagamento.DefineValorPedido(Dinheiro::DeTexto(caixa.Tela.lblTotal));
    pagamento.Tela.edtDinheiro = pagamento.Tela.edtVlLiq;
    pagamento.Alterado(Pagamento::Campo::Dinheiro);
    if (!finalizacao.btnFinalizarClick({})) {
        caixa.Estado.VendaFinalizada = false;
    }
}
