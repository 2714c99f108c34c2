#pragma once

#include <QString>

class Caixa;
class Conexao;
class Pagamento;

// Exchange credits (credcli): the lookup of the payment window's "CRÉDITO TROCA" and the
// settlement at the finishing. A credit serves one sale only.
class CreditoTroca {
public:
    CreditoTroca(Caixa& caixa, Pagamento& pagamento) : caixa_(caixa), pagamento_(pagamento) {}

    // AproveitamentoDeCredito: Enter in "CRÉDITO TROCA" with a code above 0. An unused credit
    // without customer puts its value in "VALOR CRÉDITO"; otherwise the refusal is shown.
    void AproveitamentoDeCredito();

    // Inside the finishing's transaction: gives back the credits an earlier finishing of this
    // sale took, then takes the accepted credit, if it is still unused. False when another sale
    // took it meanwhile, with the message to show once the transaction has ended in `recusa`.
    bool Baixa(qint64 numped, qint64 codcli, QString& recusa);

private:
    // The "Crédito já utilizado" text of a used credit, or empty when the code is no usable
    // credit at all (not found).
    bool procura(qint64 codigo, QString& usado, double& valor);

    Caixa& caixa_;
    Pagamento& pagamento_;
    qint64 aceito_ = 0;
};
