#pragma once

#include <QByteArray>
#include <QList>
#include <QSslServer>
#include <QString>

#include <functional>

// A bank of the tests' own for the Pix API: HTTPS on loopback that asks the client for its
// certificate (mutual TLS), answering each request as the test says.

// Makes, in `pasta`, banco.pem/banco.key (the bank, for 127.0.0.1) and loja.pem/loja.key (the
// shop's client certificate). False when openssl failed.
bool CriaCertificados(const QString& pasta);

// One HTTP request as the fake bank saw it.
struct PedidoAoBanco {
    QByteArray metodo, caminho, autorizacao, corpo;
};
struct RespostaDoBanco {
    int status = 200;
    QByteArray corpo;
    bool responde = true;  // false: the bank hangs
};

class BancoFalso {
public:
    explicit BancoFalso(const QString& pasta);
    QString Url() const;
    std::function<RespostaDoBanco(const PedidoAoBanco&)> Responde;
    QList<PedidoAoBanco> Pedidos;

private:
    void atende(class QSslSocket* socket);
    QSslServer servidor_;
};
