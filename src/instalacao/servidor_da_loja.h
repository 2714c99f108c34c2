#pragma once

#include <QString>

class Conexao;
class ErroBanco;

// Where pdv-lumira-banco reaches the shop's server, and how: the local socket for "localhost" on
// this machine, else host and port; over the network with the shop's authority when it has one,
// whose checks (TLS insisted on, the certificate's authority and name) are the register's own.
struct ServidorDaLoja {
    QString nome;  // as sys.txt names it
    int porta = 3306;
    QString socket;  // of pdv-lumira.conf; empty: the client library's
    QString ca;      // the shop's authority, when this machine has it
    bool local = false;
    // False while --tls makes the server's certificate anew (the server's address changed): the
    // certificate it serves meanwhile is checked by the shop's authority alone.
    bool confereNome = true;

    bool PeloSocket() const { return local && nome == QLatin1String("localhost"); }
    // `conexao` set to log in as `conta` with `senha`, in `banco` (empty: none).
    void Configura(Conexao& conexao, const QString& conta, const QString& senha,
                   const QString& banco = {}) const;
    // A refusal of the server to the administrative account `conta`, in the technician's words,
    // with the server's own answer after it.
    QString ExplicaFalha(const ErroBanco& erro, const QString& conta) const;
    // What the server answered, for the technician: `resposta` (the error's message when empty),
    // or what its number means when the connection reworded it for the cashier.
    static QString Resposta(const ErroBanco& erro, const QString& resposta = {});
};
