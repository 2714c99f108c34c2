#pragma once

#include <functional>

class Conexao;

// How a transaction's COMMIT travels.
enum class Confirmacao {
    // Alone, after the statements still waiting: a cut before it runs the transaction again, and
    // only a cut COMMIT leaves in doubt whether it happened.
    Sozinha,
    // With the statements still waiting, in one round trip: every cut leaves it in doubt. For a
    // command whose caller, after a cut, looks up the key it wrote in the same transaction.
    ComOsComandos,
};

// A transaction on the connection for the life of the object: Confirma() commits; leaving the
// scope without it (an error thrown half-way) rolls back, so a command that writes several rows
// writes all of them or none.
class Transacao {
public:
    explicit Transacao(Conexao& conexao);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
    void Confirma(Confirmacao como = Confirmacao::Sozinha);

private:
    Conexao& conexao_;
    bool aberta_ = false;
};

// Runs `corpo` in a transaction and commits it. A write conflict the server reports as a
// deadlock (1213; a Galera cluster reports its certification failures so, at COMMIT) rolls the
// whole transaction back and runs it again, up to `tentativas` times and only while the command
// has used little of its time limit (a lock waited out, 1205, is said to the cashier instead of
// being waited for again): nothing of a failed attempt
// stays, and nothing that may have committed is run twice. `antesDeCadaTentativa` puts back what
// the body changes outside the database.
// Inside a transaction already open on the connection, the body just joins that one.
void EmTransacao(Conexao& conexao, const std::function<void()>& corpo,
                 const std::function<void()>& antesDeCadaTentativa = {}, int tentativas = 5);
// EmTransacao for a command that writes its key with its rows, its COMMIT travelling with them in
// one round trip. A cut there leaves it in doubt: `feito` looks the key up (on a connection opened
// again); present, the command is done; absent, it runs once more (whole, with the same key). When
// the lookup itself fails, the cut's error passes on.
void EmTransacaoComChave(Conexao& conexao, const std::function<void()>& corpo,
                         const std::function<bool()>& feito,
                         const std::function<void()>& antesDeCadaTentativa = {});
