#pragma once

#include "valores/dinheiro.h"

#include <QString>

#include <optional>
#include <vector>

// A moment of the sale as the customer sees it across the counter: never the customer's CPF, a
// supervisor's name or a message meant for the cashier.
struct MomentoDaVenda {
    enum class Tipo { Livre, Fechado, Item, Cancelado, Total, Pagamento, Pix, Obrigado };
    Tipo tipo = Tipo::Livre;
    QString loja;        // the shop's name (idle, closed)
    QString descricao;   // the item's
    QString quantidade;  // as the sale window shows it ("2", "0,477")
    Dinheiro preco;      // the item's unit price
    Dinheiro valor;      // the item's amount; the PIX amount
    Dinheiro total;      // the sale's total so far
    Dinheiro desconto;
    Dinheiro pago;
    Dinheiro troco;
    QString pix;        // the PIX code (its QR code)
    QString recebedor;  // the PIX receiver's name
};

// What the sale window shows now, as the customer's side follows it (Acompanha).
struct VendaVista {
    struct Item {
        qint64 coditem = 0;
        QString descricao;
        QString quantidade;
        Dinheiro preco;
        Dinheiro valor;
        QString und;  // the product's unit: "KG" shows a weight with its grams
    };
    std::vector<Item> itens;  // the sale's list, in its order
    bool aberta = false;
    bool finalizada = false;  // the sale that ended was finished (paid), not cancelled
    Dinheiro total;
    Dinheiro troco;  // of the finished payment
    // What the finished payment was for, after its discount (unset: the total last seen).
    std::optional<Dinheiro> liquido;
    QString loja;
    bool caixaFechado = false;
};

// A view of the customer's side (the pole display, the customer's screen).
class VistaDoCliente {
public:
    virtual ~VistaDoCliente() = default;
    virtual void Mostra(const MomentoDaVenda& momento) = 0;
};

// The one object that speaks of the sale's moments to the customer's views; the sale window tells
// it what happened and never talks to a view.
class LadoDoCliente {
public:
    void Adiciona(VistaDoCliente* vista);
    void Retira(VistaDoCliente* vista);
    bool TemVistas() const { return !vistas_.empty(); }

    void Livre(const QString& loja);
    void Fechado(const QString& loja);
    // `und`: the product's unit (a weight shows its three decimals).
    void Item(const QString& descricao, const QString& quantidade, Dinheiro preco, Dinheiro valor,
              Dinheiro total, const QString& und = {});
    void Cancelado(const QString& descricao, Dinheiro total);
    void Total(Dinheiro total);
    void Pagamento(Dinheiro total, Dinheiro desconto, Dinheiro pago, Dinheiro troco);
    void Pix(const QString& codigo, Dinheiro valor, const QString& recebedor);
    void Obrigado(Dinheiro total, Dinheiro troco);

    // The moment a change of the sale window means: an item rung, one gone, a sale finished
    // (what was paid for and the change: the thanks, kept until the next sale), the free or
    // closed register.
    // Nothing when nothing the customer sees changed.
    void Acompanha(const VendaVista& agora);

    const MomentoDaVenda& Ultimo() const { return ultimo_; }

private:
    void mostra(const MomentoDaVenda& momento);

    std::vector<VistaDoCliente*> vistas_;
    MomentoDaVenda ultimo_;
    std::vector<VendaVista::Item> itensVistos_;
    bool vendaVista_ = false;
    bool primeiraVista_ = true;
    Dinheiro totalVisto_;
};
