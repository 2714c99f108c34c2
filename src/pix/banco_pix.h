#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkRequest;
class QSslConfiguration;

// The shop's bank (its payment service provider) through the Central Bank's standard Pix API: a
// token by OAuth2 client credentials (HTTP Basic) over mutual TLS, kept until it expires, then
// charges (`PUT {UrlApi}/cob/{txid}`), their state (`GET`) and their cancelling (`PATCH`). What
// the bank answers is outside input: a code whose CRC, amount or key is not the charge's, or a
// payment of another value, is refused, never shown or taken as paid. Every call waits at most
// `SegundosLimite`. Calls run their own event loop: call them from the thread that made this.
class BancoPix {
public:
    // Section [Pix] of pdv-lumira.conf.
    struct Configuracao {
        QString urlApi;    // the base of the bank's Pix API, e.g. https://host/api/v2
        QString urlToken;  // its OAuth2 token URL
        QString clienteId;
        QString clienteSegredo;
        QString certificado;   // PEM of the shop's client certificate
        QString chavePrivada;  // PEM of its key
        QString ca;            // a PEM bundle of the bank's authorities (empty: the system's)
        int segundosLimite = 10;
        bool Configurada() const { return !urlApi.isEmpty() && !urlToken.isEmpty(); }
    };
    // A refusal or failure of the bank's, in the register's words.
    struct Erro : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    struct Cobranca {
        QString txid;
        QString status;  // ATIVA, CONCLUIDA, REMOVIDA_PELO_USUARIO_RECEBEDOR, ...
        QString pixCopiaECola;
        qint64 centavos = 0;
        QString e2eid;     // of the payment, once paid
        QDateTime pagoEm;  // idem
        bool Paga() const { return !e2eid.isEmpty(); }
    };

    explicit BancoPix(Configuracao configuracao);
    ~BancoPix();
    BancoPix(const BancoPix&) = delete;
    BancoPix& operator=(const BancoPix&) = delete;

    // A transaction id for a dynamic charge: 26 to 35 letters and digits, never repeated.
    static QString NovoTxid();
    // The form of a payment's endToEndId as the PIX rules give it (32 characters).
    static bool E2eIdValido(const QString& e2eid);

    // Creates the charge; its code is checked (CRC, amount, key) before it is returned.
    Cobranca Cria(const QString& txid, qint64 centavos, const QString& chave, int segundosValidade);
    // The charge as the bank has it now. CONCLUIDA counts as paid only with a payment of exactly
    // `centavos`.
    Cobranca Consulta(const QString& txid, qint64 centavos);
    void Cancela(const QString& txid);

private:
    QByteArray token();
    QByteArray chama(const QByteArray& metodo, const QString& url, const QByteArray& corpo,
                     const QByteArray& autorizacao, const QByteArray& tipo, int* status);

    Configuracao configuracao_;
    std::unique_ptr<QNetworkAccessManager> rede_;
    std::unique_ptr<QSslConfiguration> ssl_;
    QByteArray token_;
    QDateTime tokenValeAte_;
};
