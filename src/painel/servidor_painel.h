#pragma once

#include <QAbstractHttpServer>

class PainelWeb;

// The dashboard on Qt's HTTP server: each request handed to PainelWeb as it came, its answer
// written back.
class ServidorPainel : public QAbstractHttpServer {
public:
    explicit ServidorPainel(PainelWeb& web, QObject* pai = nullptr)
        : QAbstractHttpServer(pai), web_(web) {}
    // HTTPS with the server's certificate and its key (PEM; the elliptic-curve key that
    // pdv-lumira-banco --tls makes, or RSA). False when either cannot be read.
    bool LigaTls(const QString& certificado, const QString& chavePrivada);

protected:
    bool handleRequest(const QHttpServerRequest& pedido, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    PainelWeb& web_;
};
