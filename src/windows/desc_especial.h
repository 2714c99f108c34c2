#pragma once

#include "modelo.h"
#include "payment/cobranca_pix.h"
#include "payment/finalizacao_venda.h"
#include "payment/pagamento.h"
#include "payment/vendedores.h"

#include <QTimer>
#include <vector>

class Caixa;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "FINALIZAR VENDA": discount, delivery fee, the tenders, change and balance, customer and
// salesperson; "FINALIZAR [F9]" finishes the sale. Enter moves through the fields; each tender
// has a key of its own that goes straight to it (F2 cash, F3 credit card, F4 debit card, F5 PIX,
// F6 promissory note, F7 the discount in %, F8 the customer), shown beside its name. The amounts
// live in Pagamento; this window copies in what is typed and shows the result.
class TfrmDescEspecial : public TfrmModelo {
    Q_OBJECT
public:
    TfrmDescEspecial(Caixa& caixa, QWidget* pai = nullptr);

    QLineEdit *edtPecDesc, *edtVlDesc, *edtVlEntrega, *edtVlLiq, *edtCodCredito, *edtDinheiro,
        *EdtCartao, *edtDebito, *edtPIX, *edtPromissoria, *edtCliente, *edtTroco, *edtSaldo,
        *edtVlPedido, *edtDocumento, *edtAutorizacao, *edtVlCredito;
    QSpinBox* spParcelas;
    QComboBox* DBLookupComboBox1;
    QPushButton *btnFinalizar, *btnSair, *btnCliente;
    QLabel *DBText2, *DBText1;
    // Said as the discount is typed: above the branch's limit it needs a supervisor.
    QLabel* lblDescontoAcima;

    void btnFinalizarClick();
    void btnSairClick();
    void btnClienteClick();
    void edtClienteKeyDown();
    void edtCodCreditoKeyDown();
    // False when the cashier gave the PIX up in its window (the amount is then cleared).
    bool edtPIXKeyDown();
    // Shows the "PIX" window modally; true when the payment was confirmed (by the cashier, or by
    // the bank for its charge, whose confirmation comes back).
    struct ConfirmacaoPix {
        QString e2eid;
        QDateTime pagoEm;
    };
    std::function<bool(const CobrancaPix::Codigo&, ConfirmacaoPix&)> MostraPix;
    // The window's amounts as entered (a field left or confirmed with Enter, a credit found, a
    // PIX given up or confirmed, the finishing tried), for the customer's side: the total,
    // discount, paid and change. Not at each key pressed in a field.
    std::function<void(const TelaPagamento& tela)> AoMudarValores;

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;

private:
    struct CampoValor {
        QLineEdit* campo;
        Dinheiro TelaPagamento::*valor;
        Pagamento::Campo nome;
    };
    QLineEdit* campoDinheiro(const QString& nome, bool digitavel);
    void liga(const CampoValor& c);
    // The amounts on the fields; `paraOCliente`: also to the customer's side.
    void espelha(bool paraOCliente = true);
    void contaAoCliente();
    void mostraCliente();
    void pisca(QLineEdit* campo, Dinheiro valor, bool& aceso);
    void mostraLimiteDoDesconto();
    // The tender keys: each moves the focus to its field.
    bool vaiParaCampo(int tecla);

    Caixa& caixa_;
    Pagamento pagamento_;
    FinalizacaoVenda finalizacao_;
    std::vector<Vendedor> vendedores_;
    std::vector<CampoValor> campos_;
    QTimer Timer1, Timer2;
    bool trocoAceso_ = false, saldoAceso_ = false;
    std::optional<CobrancaPix::Codigo> pixConfirmado_;  // for the amount in the field
    ConfirmacaoPix confirmacaoPix_;
    std::optional<Dinheiro> descontoMaximo_;
};
