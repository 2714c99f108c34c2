#pragma once

#include <optional>

#include "credito_troca.h"
#include "entrada_finalizacao.h"
#include "pagamento.h"
#include "parcelas.h"
#include "vendedores.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class Caixa;

// The finishing of the payment window ("FINALIZAR [F9]"): the checks, the receivables and
// payment rows, the sale summary, the salesperson and the commissions, all written in one
// transaction. A sale already marked final is never finished again; finishing a sale again
// before it is final (F6 first, then F9, or a retry) replaces the rows of the earlier finishing.
class FinalizacaoVenda {
public:
    FinalizacaoVenda(Caixa& caixa, Pagamento& pagamento);

    // The release window: true when a supervisor released the discount.
    std::function<bool()> MostraLiberacaoPreco;

    // btnFinalizarClick. Returns true when the window is to close (the sale was finished, or a
    // release was granted: the release window marks the payment window to close).
    bool btnFinalizarClick(const EntradaFinalizacao& entrada);

    // edtClienteKeyDown: the quick search of "CPF/CLIENTE"; a single customer found goes through
    // the open-debts check and becomes the sale's. True when the customer list must open (no
    // customer or several).
    bool BuscaCliente(const QString& texto);

    // The open-debts check: true to go on (no open debt, or the cashier answered Yes).
    bool Prestacoes(const QString& codigoCliente);

    bool DescontoLiberado = false;
    // The branch's largest discount a cashier gives alone (cadparametos.MaxDescPed, in percent),
    // when one is set: the payment window flags a discount above it as it is typed.
    std::optional<Dinheiro> DescontoMaximo();
    CreditoTroca& credito() { return credito_; }

private:
    void zeraPercentual();
    bool clienteDaPromissoriaIdentificado();
    // A refusal of the finishing, said once its transaction has ended; what Finaliza returns.
    bool mostraRecusa(const QString& recusa, bool fechaJanela);
    void gravaContas(const EntradaFinalizacao& entrada);
    void gravaCobrancaPix(const EntradaFinalizacao& entrada);
    void gravaResumoDaVenda(const EntradaFinalizacao& entrada);
    void calculaComissoes(const Vendedor& vendedor);
    void gravaClienteDaVenda();

    Caixa& caixa_;
    Pagamento& pagamento_;
    CreditoTroca credito_;
    std::vector<Parcela> parcelas_;
};
