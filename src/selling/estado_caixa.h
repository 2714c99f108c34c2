#pragma once

#include "valores/dinheiro.h"
#include "valores/texto.h"

#include <QString>

#include <optional>
#include <vector>

// The register state: one instance, owned by the sale window and shared with the logic.
struct EstadoCaixa {
    bool CupomAberto = false;  // a sale is open on the register
    QString NumPedAtual;       // numped of the open sale; "0" after a finished sale
    // NumPedAtual as the number the statements bind.
    qint64 NumeroDaVenda() const { return SoNumeros(NumPedAtual).toLongLong(); }
    int CodCliVenda = 0;              // customer chosen in the customer search; 0 = none
    int ContadorItens = 0;            // items inserted into the open sale
    bool QuantidadeDigitada = false;  // the next item's quantity was typed ("1,250*")
    Dinheiro TotalCupom;              // sum of vlliq over the item list
    QString DescontoVenda = QStringLiteral("0");  // discount in screen notation
    bool VendaFinalizada = false;                 // the payment window finished the sale
    bool PesquisaConfirmada = true;  // the product search was not left with its exit command
    QString CodVendedorVenda;        // salesperson code handed to the payment window
    Dinheiro PagoDinheiro;
    Dinheiro TrocoVenda;  // the change of the last finished payment (the customer's display)
    // What the last finished payment was for: its "VALOR LÍQUIDO", after the discount (the
    // customer's display thanks with it); unset when the sale was closed without a payment.
    std::optional<Dinheiro> LiquidoVenda;
    Dinheiro PagoDebito;
    Dinheiro PagoPix;
    QString TxidPix;   // the PIX charge of the last payment finished, when one was confirmed
    QString E2eIdPix;  // and its payment's end-to-end id, when the bank confirmed it
    Dinheiro PagoCartaoCredito;
    std::vector<Dinheiro> ParcelasCartao;  // its instalments, in order
    int FalhasLiberacao = 0;  // wrong supervisor logins or passwords in a row on this register
    // The supervisor whose login released the discount of the payment in course (empty: none).
    QString CodSupervisorLiberacao;
    QString LoginSupervisorLiberacao;
    // The payment window was opened by the closing (F9): its finishing also makes the sale final.
    bool FechandoVenda = false;
};
