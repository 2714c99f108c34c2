#pragma once

class Conexao;

// A transaction on the connection for the life of the object: Confirma() commits; leaving the
// scope without it (an error thrown half-way) rolls back, so a command that writes several rows
// writes all of them or none.
class Transacao {
public:
    explicit Transacao(Conexao& conexao);
    ~Transacao();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
    void Confirma();

private:
    [[noreturn]] void falha();
    Conexao& conexao_;
    bool aberta_ = false;
};
