#pragma once

class Caixa;

// Closing the open sale ("Encerrar Venda", F9): the discount spread over the items, the
// customer and the commissions, then the payment window (or the salesperson window on a
// register that does not take payments); when that window finished the sale, the sale is
// marked final, its receipt is produced and the register is free again.
class FechamentoVenda {
public:
    explicit FechamentoVenda(Caixa& caixa) : caixa_(caixa) {}

    void EncerrarVenda1Click();
    void FechaCupom();

private:
    void numeroDaVenda();
    bool vendaJaEncerrada();
    void preparaItens();
    void imprimeELibera();

    Caixa& caixa_;
};
