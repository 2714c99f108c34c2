#pragma once

#include <QString>

class Caixa;
class Pagamento;

// The supervisor's release of a discount above the allowed maximum (TfrmLiberacaoPreco2): a
// user allowed to release prices types login and password; the release is recorded in
// liberacaopreco with the payment window's amounts.
class LiberacaoPreco {
public:
    LiberacaoPreco(Caixa& caixa, const Pagamento& pagamento)
        : caixa_(caixa), pagamento_(pagamento) {}

    // btnLiberarClick: one attempt. True when the release was recorded (DescontoLiberado).
    bool btnLiberarClick(const QString& login, const QString& senha);

private:
    Caixa& caixa_;
    const Pagamento& pagamento_;
};
