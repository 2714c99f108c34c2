#pragma once

#include "registro/credenciais_banco.h"

#include <QHostAddress>
#include <QString>

class Conexao;

// How the dashboard runs on this machine, from the register's files in the configuration folder
// (sys.txt, banco.txt, pdv-lumira.conf and its section [Painel]) and the shop's certificate: with
// the server certificate pdv-lumira-banco --tls made (tls/servidor.pem and servidor.key beside
// the files), HTTPS on Endereco (every address when empty), port 8443; without it, plain HTTP on
// 127.0.0.1 only, port 8080: the shop's Wi-Fi never sees a password in the clear.
struct ConfiguracaoPainel {
    CredenciaisBanco credenciais;
    QString arquivoServidor, arquivoBanco;
    bool tls = false;
    QString certificado, chavePrivada;
    QHostAddress endereco;
    quint16 porta = 0;
    // What was changed from the settings, said at the start (an address asked without TLS).
    QString aviso;

    // Throws std::runtime_error with the reason, in the system's words.
    static ConfiguracaoPainel Le(const QString& pasta);
    // The connection through the dashboard's own account (read only), waiting for the server up
    // to the register's time limit, at least 30 seconds.
    void Configura(Conexao& conexao) const;
    // "https://nome:8443/" or "http://127.0.0.1:8080/".
    QString Endereco(const QString& nome) const;
};
