#pragma once

#include <QAbstractHttpServer>
#include <QSslConfiguration>
#include <optional>

class PainelWeb;

// The dashboard on Qt's HTTP server: each request handed to PainelWeb as it came, its answer
// written back; a request larger than the login form needs is refused (413) while it arrives.
class ServidorPainel : public QAbstractHttpServer {
public:
    explicit ServidorPainel(PainelWeb& web, QObject* pai = nullptr)
        : QAbstractHttpServer(pai), web_(web) {}
    // HTTPS with the server's certificate and its key (PEM; the elliptic-curve key that
    // pdv-lumira-banco --tls makes, or RSA). False when either cannot be read.
    bool LigaTls(const QString& certificado, const QString& chavePrivada);
    // Listens on `endereco` (port 0: any free one) with the connections watched; the port, or 0.
    quint16 listen(const QHostAddress& endereco, quint16 porta);

protected:
    bool handleRequest(const QHttpServerRequest& pedido, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    PainelWeb& web_;
    std::optional<QSslConfiguration> ssl_;
};
