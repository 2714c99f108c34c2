#pragma once

#include "valores/dinheiro.h"

#include <QDateTime>
#include <QString>

#include <optional>

class BancoPix;
class Caixa;

// The PIX charge of the sale in course as the "PIX" window shows it: the static BR Code of the
// branch's receiver (pixrecebedor; the local copy in contingency) for the amount, named by the
// sale's transaction id, or, with the shop's bank (Caixa::BancoDoPix), a charge the bank makes
// and confirms.
class CobrancaPix {
public:
    explicit CobrancaPix(Caixa& caixa) : caixa_(caixa) {}

    // How long a charge of the bank is valid.
    static constexpr int kValidadeSegundos = 300;

    struct Codigo {
        QString payload;  // the "Pix Copia e Cola" text the QR code carries
        QString txid;
        QString chave;  // the receiver's key
        QString nome;   // the receiver, as the code names it
        Dinheiro valor;
        bool dinamica = false;  // a charge of the shop's bank, which confirms the payment
        QDateTime expiraEm;     // for a charge of the bank
    };
    // The code for `valor`: the bank's charge when the shop has a bank, else the static code. A
    // bank that refuses or does not answer is said, and the cashier is asked whether the static
    // code is to be shown instead; nothing (the amount taken as typed) when not. An outage of the
    // shop database met reading the receiver moves the register to contingency, as every read of
    // the sale does. Throws std::runtime_error in the register's words (no receiver, an amount a
    // code cannot carry).
    std::optional<Codigo> ParaOValor(Dinheiro valor);
    Codigo Estatico(Dinheiro valor);
    // Throws BancoPix::Erro when the bank refuses, does not answer, or answers another charge.
    Codigo Dinamica(BancoPix& banco, Dinheiro valor);

    // A charge of the bank asked again: paid with exactly its amount, still waiting, or over
    // (expired or removed). A bank slow for a moment leaves it waiting, with the bank's words.
    struct Situacao {
        enum { Aguardando, Paga, Encerrada } estado = Aguardando;
        QString aviso;
        QString e2eid;
        QDateTime pagoEm;
    };
    static Situacao Consulta(BancoPix& banco, const Codigo& codigo);
    // The charge given up at the bank; a failure is logged (the charge then expires there).
    static void Cancela(BancoPix& banco, const Codigo& codigo);

private:
    Caixa& caixa_;
};
