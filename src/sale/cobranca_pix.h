#pragma once

#include "data/dinheiro.h"

#include <QString>

class Caixa;

// The PIX charge of the sale in course as the "PIX" window shows it: the static BR Code of the
// branch's receiver (pixrecebedor; the local copy in contingency) for the amount, named by the
// sale's transaction id.
class CobrancaPix {
public:
    explicit CobrancaPix(Caixa& caixa) : caixa_(caixa) {}

    struct Codigo {
        QString payload;  // the "Pix Copia e Cola" text the QR code carries
        QString txid;
        QString nome;  // the receiver, as the code names it
        Dinheiro valor;
    };
    // Throws std::runtime_error in the register's words: no receiver for the branch, an amount
    // the code cannot carry.
    Codigo Estatico(Dinheiro valor);

private:
    Caixa& caixa_;
};
