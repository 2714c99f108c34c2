#pragma once

#include "data/dinheiro.h"

#include <QString>

class BancoPix;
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
        bool dinamica = false;  // a charge of the shop's bank, which confirms the payment
    };
    // Throws std::runtime_error in the register's words: no receiver for the branch, an amount
    // the code cannot carry.
    Codigo Estatico(Dinheiro valor);
    // A charge created at the shop's bank, valid `segundos`, its code checked. Throws
    // BancoPix::Erro when the bank refuses, does not answer, or answers another charge.
    Codigo Dinamica(BancoPix& banco, Dinheiro valor, int segundos);

private:
    Caixa& caixa_;
};
