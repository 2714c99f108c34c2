#pragma once

#include "resposta.h"

#include <QByteArray>
#include <QString>

struct st_mysql;

// The register's own client of the shop's MySQL/MariaDB server, over MariaDB Connector/C: one
// connection; statements travel as text, several in one round trip, and each answer is read
// whole. With the shop's authority set, the link is encrypted and checked by this client itself
// before the login leaves: a server that offers no TLS, a certificate the authority did not
// sign, or one made out to another name than the server's is refused, and nothing of the
// account crosses.
class LigacaoServidor {
public:
    struct Destino {
        // `servidor` as sys.txt names it: "HOST:PORT" is a server on a port of its own (nodes of a
        // cluster on one machine), a bare name is on `portaPadrao`.
        void Endereco(const QString& servidor, int portaPadrao);
        // "localhost" is the local socket (`socket`, or the client library's default path).
        QString host;
        int porta = 3306;
        QString socket;
        QString usuario;
        QString senha;
        QString banco;  // empty: none chosen
        // The shop's certificate authority (a PEM file); empty: no TLS asked for.
        QString ca;
        // Whether the certificate must also be made out to `host` (false: the authority alone).
        bool confereNome = true;
        // TLS insisted on without an authority to check the server by: only to learn whether the
        // server takes the account over TLS, never for the register's work.
        bool tlsSemAutoridade = false;
        int segundosParaConectar = 5;
        int segundosParaLerOuEscrever = 5;
    };
    struct Erro {
        int codigo = 0;  // the server's error number, or the client library's (2002, 2026...)
        QString texto;   // the server's or the client library's own (English) text
    };

    LigacaoServidor();
    ~LigacaoServidor();
    LigacaoServidor(const LigacaoServidor&) = delete;
    LigacaoServidor& operator=(const LigacaoServidor&) = delete;

    // False when no connection could be made (UltimoErro says why); nothing stays open.
    bool Abre(const Destino& destino);
    void Fecha();
    bool Aberta() const { return aberta_; }
    // Whether the server has ended this idle connection (a restart, its idle limit, a kill): it
    // sent its farewell or closed the socket while no statement waited for an answer. Asks the
    // local socket only, no round trip.
    bool FechadaPeloServidor() const;
    // The cipher of this client's own socket; empty when the link is not encrypted.
    QString Cifra() const;

    // Sends `lote` (one statement, or several separated by ";") in one round trip. False when
    // the first was refused; otherwise Atual() is its answer.
    bool Envia(const QString& lote);
    // The answer to the next statement of the batch. False at the end (UltimoErro empty) or when
    // that statement was refused (UltimoErro set; none after it ran).
    bool Proxima();
    Resposta& Atual() { return atual_; }
    const Erro& UltimoErro() const { return erro_; }

    // `bytes` written as the inside of a quoted literal of the server's SQL (the client
    // library's routine, aware of the connection's character set and mode).
    QByteArray Escapa(const QByteArray& bytes) const;

private:
    bool leAtual();
    bool falhou();
    void descartaRestantes();
    st_mysql* mysql_ = nullptr;
    bool aberta_ = false;
    Resposta atual_;
    Erro erro_;
};
