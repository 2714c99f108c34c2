#pragma once

#include "cliente/lado_do_cliente.h"
#include "cliente/visor_cliente.h"

#include <functional>
#include <memory>

class Caixa;
class TfrmDescEspecial;

// The customer's side of the sale window: the pole display and the customer's screen follow
// what the register shows, and the payment window's amounts as the cashier enters them.
class ClienteDaJanela {
public:
    explicit ClienteDaJanela(Caixa& caixa) : caixa_(caixa) {}

    LadoDoCliente& Lado() { return lado_; }
    // The pole display on its port; `aoMudarEstado` hears it go away and come back.
    void IniciaVisor(const VisorCliente::Configuracao& configuracao,
                     std::function<void(const QString&)> aoMudarEstado);
    // Leaving the register: both views say it is closed.
    void Despede();
    // What the register shows now, for the views to follow (Espelha, after every change).
    void Acompanha(bool caixaFechado);
    // Closing a sale (F9): its total, before the payment window opens.
    void Encerrando();
    // Shows the payment window modally: the customer sees its amounts once entered (not each key
    // pressed) and its PIX code; a window closed without finishing the payment gives the sale's
    // total back to them.
    void MostraPagamento(TfrmDescEspecial& pagamento);

    // The shop's name as the customer reads it, with its accents (the PIX code's is folded).
    QString Loja() const;

private:
    Caixa& caixa_;
    LadoDoCliente lado_;
    std::unique_ptr<VisorCliente> visor_;  // (gone before the side it is a view of)
};
