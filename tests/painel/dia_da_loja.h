#pragma once

// A shop's day made by the register's own code, for the dashboard's tests: register 5 opened,
// sold in cash, made a drop and was closed 7,30 short with a supervisor's release; register 3,
// still open, sold in every tender (cash with change, credit and debit card, PIX, promissory
// note, exchange credit), released a discount, cancelled an item and a whole sale and made a
// drop; one sale held in a journal was set aside by the supervisor.
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "support/banco_teste.h"
#include "turno/turno_caixa.h"
#include "valores/dinheiro.h"

#include <QTemporaryDir>
#include <functional>

// A cashier who answers Yes to every question and records the messages.
struct CaixaQueConfirma : Dialogos {
    QStringList mensagens;
    void Mensagem(const QString&, const QString& texto, Icone) override { mensagens << texto; }
    bool Pergunta(const QString&, const QString&, Icone) override { return true; }
    std::optional<QString> Entrada(const QString&, const QString&, const QString&) override {
        return QString();
    }
};

class DiaDaLoja {
public:
    // The shop's rows: parameters (drawer control, limit 5,00), currencies, products, users
    // (CAIXA may not release, GERENTE and CHEFE may, BLOQUEADO is blocked).
    explicit DiaDaLoja(BancoTeste& banco);
    // The whole day described above.
    void Vende();

    // What the payment window gets typed, by field; `supervisor`: a release asked for.
    struct Pagamento_ {
        QString dinheiro, cartao, debito, pix, promissoria, credito, desconto;
        bool cliente = false;
        bool supervisor = false;
        int parcelas = 1;  // the card's instalments
    };
    void venda(Caixa& caixa, const std::vector<std::pair<QString, QString>>& itens,
               const Pagamento_& pagamento);

    BancoTeste& banco;
    CaixaQueConfirma dialogos;
    Caixa caixa3{banco.conexao(), dialogos};
    Caixa caixa5{banco.conexao(), dialogos};
    TurnoCaixa turno3{banco.conexao(), 1, 3};
    TurnoCaixa turno5{banco.conexao(), 1, 5};
    QTemporaryDir pasta;

private:
    Pagamento_ pagamento_;
    void prepara(Caixa& caixa, const QString& numero);
};
