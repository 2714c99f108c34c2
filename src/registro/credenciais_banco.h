#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The secrets and server settings of the database login. They are never part of the program:
// section [Banco] of pdv-lumira.conf (beside the program, else in the configuration folder),
// each key overridden by its environment variable.
//   Usuario  PDV_DB_USER        (default "root")
//   Porta    PDV_DB_PORT        (default 3306)
//   SenhaA   PDV_DB_PASSWORD_A  first password, tried twice
//   SenhaB   PDV_DB_PASSWORD_B  second password
//   ChaveAES PDV_DB_AES_KEY     the four-digit key of the stored user passwords
//   Socket   PDV_DB_SOCKET      Unix socket used for the server "localhost"
//   CA       PDV_DB_CA          the shop's certificate authority (a PEM file): the connection is
//                               encrypted (TLS) and the server's certificate must be signed by it
//   TempoLimite PDV_DB_TIMEOUT  seconds a connection or a statement may wait for the server
//                               (default 5; 1 to 120)
// The same file holds, in section [CEP], the base address of the postal-code service (Url,
// PDV_CEP_URL): GET Url/<8 digits>/json/ answers the address as JSON; and in section
// [Contingencia]:
//   IdadeMaximaCopia  hours after which the local copy is warned of as old (default 24)
//   DiasLoginLocal    days an operator who logged in online may log in while the server does
//                     not answer (default 7; 0: never)
// and in section [Pix] the shop's bank for dynamic charges (none: the static code alone):
//   UrlApi, UrlToken, ClienteId, ClienteSegredo (PDV_PIX_SECRET), Certificado, ChavePrivada, CA
// and in section [Caixa] this machine's register number (Numero, 1 to 999; empty: the operator's
// record says it): each machine of a shop has its own drawer and its own number.
// Section [Painel] is the owner's dashboard (pdv-lumira-painel) on the database server: its port
// (Porta; 0: 8443 with the shop's TLS, 8080 without), the address it listens on (Endereco) and its
// own read-only account (Usuario, Senha; PDV_PAINEL_PASSWORD), written by pdv-lumira-banco
// --painel.
struct CredenciaisBanco {
    static constexpr const char* UrlCepPadrao = "https://viacep.com.br/ws";
    QString Usuario = QStringLiteral("root");
    int Porta = 3306;
    QString SenhaA;
    QString SenhaB;
    QString ChaveAES;
    QString Socket;
    QString CA;
    int TempoLimite = 5;
    QString UrlCep = QString::fromLatin1(UrlCepPadrao);
    int IdadeMaximaCopia = 24;
    int DiasLoginLocal = 7;
    // [Caixa] Numero as written (empty: unset).
    QString NumeroCaixa;
    // [Visor]: the pole display facing the customer (Porta empty: none), in the receipt
    // printer's port forms; Parametros a serial port's.
    // [Cliente]: the screen facing the customer (Tela: its name or number; empty: none) and a
    // folder of pictures shown while the register is free (Imagens).
    struct TelaCliente {
        QString Tela, Imagens;
    } Cliente;
    struct VisorCliente {
        QString Porta, Parametros;
        int Colunas = 20, Linhas = 2;
    } Visor;
    // [Balanca]: the checkout scale (Porta empty: none), in the receipt printer's port forms,
    // its serial parameters, its protocol (empty: the common one) and how long to wait for an
    // answer (Tempo, ms).
    struct BalancaCaixa {
        QString Porta, Parametros, Protocolo;
        int Tempo = 1000;
    } Balanca;
    struct PainelWeb {
        int Porta = 0;
        QString Endereco, Usuario, Senha;
    } Painel;
    struct PixBanco {
        QString UrlApi, UrlToken, ClienteId, ClienteSegredo, Certificado, ChavePrivada, CA;
    } Pix;

    // What keeps the register from starting with these settings: a key that is not four digits
    // (every user with an encrypted password would be refused), a socket or CA path with ";" (it
    // would add connection options), a CA file that cannot be read. Empty when none.
    QStringList Problemas() const;
    // A warning when every account of the machine can read the file.
    QString AvisoPermissoes() const;

    // `arquivo` may be empty (no settings file). Throws std::runtime_error for an unreadable file.
    // The file is read literally: a value is the rest of its line.
    static CredenciaisBanco Ler(
        const QString& arquivo,
        const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment());
    // A settings file's text read literally, as Ler reads it: "secao/chave" (both in lower case)
    // to the value of its first line.
    static QHash<QString, QString> Valores(const QByteArray& texto);

private:
    bool legivelPorOutros_ = false;
    QString arquivo_;
};
