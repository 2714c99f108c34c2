#pragma once

#include "valores/dinheiro.h"

#include <QtGlobal>

class Caixa;
class Conexao;

// Marks the sale final with its net value (the items' total less the discount); the closing runs
// it, and a finishing of the closing runs it in its own transaction.
void MarcaVendaFinal(Conexao& conexao, qint64 numped, Dinheiro total, Dinheiro desconto);

// Closing the open sale ("Encerrar Venda", F9): the discount spread over the items, the
// customer and the commissions, then the payment window (or the salesperson window on a
// register that does not take payments); when that window finished the sale, the sale is
// marked final, its receipt is produced and the register is free again.
class FechamentoVenda {
public:
    explicit FechamentoVenda(Caixa& caixa) : caixa_(caixa) {}

    void EncerrarVenda1Click();
    // `marcadaNaFinalizacao`: the payment window's finishing made the sale final already.
    void FechaCupom(bool marcadaNaFinalizacao = false);

private:
    void encerrarVenda();
    void numeroDaVenda();
    bool vendaJaEncerrada();
    void preparaItens();
    void imprimeELibera();

    Caixa& caixa_;
};
