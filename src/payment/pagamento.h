#pragma once

#include "valores/dinheiro.h"

#include <QString>

class Dialogos;

// The amounts of the payment window, one per field, as fixed-point numbers (4 decimals): the
// window shows them and copies in what the cashier types.
struct TelaPagamento {
    Dinheiro edtPecDesc;      // "% DESCONTO"
    Dinheiro edtVlDesc;       // "DESCONTO"
    Dinheiro edtVlEntrega;    // "TX. ENTREGA"
    Dinheiro edtVlLiq;        // "VALOR LÍQUIDO"
    QString edtCodCredito;    // "CRÉDITO TROCA"
    Dinheiro edtDinheiro;     // "DINHEIRO"
    Dinheiro EdtCartao;       // "CARTÃO DE CRÉDITO"
    Dinheiro edtDebito;       // "CARTÃO DE DÉBITO"
    Dinheiro edtPIX;          // "PIX"
    Dinheiro edtPromissoria;  // "PROMISSÓRIA"
    Dinheiro edtTroco;        // "TROCO"
    Dinheiro edtSaldo;        // "SALDO A PARCELAR"
    Dinheiro edtVlPedido;     // "VALOR DO PEDIDO"
    Dinheiro edtVlCredito;    // "VALOR CRÉDITO"
};

// The arithmetic of the payment window: discount by amount or percentage, delivery fee, net
// value, the tenders with their cuts, balance and change. Each field that changes runs its
// handlers; the working copies keep the amounts of the last CalculaSaldo.
class Pagamento {
public:
    enum class Campo {
        PecDesc,
        VlDesc,
        VlEntrega,
        VlLiq,
        CodCredito,
        Dinheiro,
        Cartao,
        Debito,
        PIX,
        Promissoria,
        VlPedido,
        VlCredito,
    };

    // The working amounts of the last CalculaSaldo.
    struct Copias {
        Dinheiro liquido, desconto, dinheiro, cartao, debito, pix, credito, promissoria, saldo,
            troco;
    };

    explicit Pagamento(Dialogos& dialogos) : dialogos_(dialogos) {}

    TelaPagamento Tela;
    Copias Trabalho;

    // FormCreate: the order value (the sale window's total) opens the window.
    void DefineValorPedido(Dinheiro total);
    // A field changed: the handlers of that field run (for a cashier's field, only while it has
    // the focus, which is the window's business). When CalculaSaldo cut the field itself, its
    // handlers run once more, as a value written back into the focused field does.
    void Alterado(Campo campo);

    void CalculaDesconto();
    void CalculaDesconto2();
    void CalculaDesconto3();
    void CalculaSaldo();

    // The caption of the first field with a negative amount that no sale may have (a tender, the
    // delivery fee, the discount), or empty.
    QString CampoNegativo() const;
    // The discount on the order as a percentage, as checked against the allowed maximum: the
    // larger of "% DESCONTO" and what the net value leaves out of the order value and the fee.
    Dinheiro PercentualDado() const;

private:
    void executaTratadores(Campo campo);
    Dinheiro valorDe(Campo campo) const;
    Dinheiro descontoNoLiquido() const;
    void aviso(const QString& texto);

    Dialogos& dialogos_;
};
