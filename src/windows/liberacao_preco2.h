#pragma once

#include "modelo.h"
#include "payment/liberacao_preco.h"

class Caixa;
class Pagamento;
class QLabel;
class QPushButton;

// "LIBERAÇÃO DE PREÇO": a supervisor's login and password release a discount above the maximum
// (or, under another title, a closing's difference above the limit). A mistyped password may be
// typed again.
class TfrmLiberacaoPreco2 : public TfrmModelo {
    Q_OBJECT
public:
    TfrmLiberacaoPreco2(Caixa& caixa, const Pagamento& pagamento, QWidget* pai = nullptr,
                        const QString& titulo = QStringLiteral("LIBERAÇÃO DE PREÇO"));

    QLineEdit *edtLogin, *edtSenha;
    QPushButton *btnLiberar, *btnCancelar;
    QLabel* lblLiberado;  // what is released, above the login (hidden when not said)
    bool DescontoLiberado = false;

    void btnLiberarClick();
    // What is released, for the log (the sale's discount when not set).
    void DefineAssunto(const QString& assunto) { liberacao_.Assunto = assunto; }
    // The operator whose work is released, when not the one at the till: not hers to release.
    void DefineDono(const QString& codusur) { liberacao_.Dono = codusur; }
    // What the supervisor releases, in the window's words (a closing's difference).
    void MostraLiberado(const QString& texto);

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    LiberacaoPreco liberacao_;
    bool tentou_ = false;
};
