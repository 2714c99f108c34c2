#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class Conexao;

// The number the server gave `conexao`.
qint64 IdDaConexao(Conexao& conexao);

// Opens connections (each set up by `configura`) until one gets the number `id` from its server,
// at most `tentativas`; none when the server's numbers pass it first (`passou` then set).
std::unique_ptr<Conexao> ConexaoComONumero(const std::function<void(Conexao&)>& configura,
                                           qint64 id, qint64 tentativas, bool& passou);

// Another register's command, a write to sale 10's row, that waits because a third register
// (`terceiro`, already connected) holds the row: while it waits, a test does what must not stop
// it. Termina() lets the row go, waits for the command and tells how it ended: empty when it
// wrote, else the error's number and message.
class ComandoDeOutroCaixa {
public:
    ComandoDeOutroCaixa(Conexao& outroCaixa, Conexao& terceiro);
    ~ComandoDeOutroCaixa();
    std::string Termina();

private:
    Conexao& terceiro_;
    std::string falha_;
    std::thread comando_;
};
