/*
 * Serves the dashboard over HTTP, or over HTTPS when TLS is configured, using Qt's HTTP server.
 * LigaTls loads a certificate and key into ssl_, and listen creates the TCP server through
 * LimitePedido, passing that configuration when present, so LigaTls has to run before listen for
 * TLS to apply. handleRequest turns each Qt request into a PedidoHttp, passes it to
 * PainelWeb::Atende and writes the RespostaHttp back.
 */
#include "servidor_painel.h"

#include "limite_pedido.h"
#include "painel_web.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>

namespace {

QByteArray metodo(QHttpServerRequest::Method m) {
    switch (m) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        // Methods outside these five reach PainelWeb as "OTHER".
        default:
            return "OTHER";
    }
}

QByteArray leArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

bool ServidorPainel::LigaTls(const QString& certificado, const QString& chavePrivada) {
    const QSslCertificate cert(leArquivo(certificado), QSsl::Pem);
    const QByteArray pem = leArquivo(chavePrivada);
    // The key is tried as EC first and then as RSA. An unreadable file yields empty data and a
    // null object, so the method returns false and leaves ssl_ as it was.
    QSslKey chave(pem, QSsl::Ec, QSsl::Pem);
    if (chave.isNull()) {
        chave = QSslKey(pem, QSsl::Rsa, QSsl::Pem);
    }
    if (cert.isNull() || chave.isNull()) {
        return false;
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(cert);
    ssl.setPrivateKey(chave);
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl_ = ssl;
    return true;
}

quint16 ServidorPainel::listen(const QHostAddress& endereco, quint16 porta) {
    QTcpServer* servidor = LimitePedido::NovoServidor(this, ssl_ ? &*ssl_ : nullptr);
    // If the server cannot listen, it is deleted and 0 is returned. Otherwise the bound port is
    // returned, which is the one chosen when porta is 0.
    if (!servidor->listen(endereco, porta)) {
        delete servidor;
        return 0;
    }
    bind(servidor);
    return servidor->serverPort();
}

bool ServidorPainel::handleRequest(const QHttpServerRequest& pedido, QTcpSocket* socket) {
    PedidoHttp p;
    p.metodo = metodo(pedido.method());
    p.caminho = pedido.url().path();
    p.consulta = pedido.query();
    for (const auto& [nome, valor] : pedido.headers()) {
        if (nome.compare("cookie", Qt::CaseInsensitive) == 0) {
            // Several Cookie headers are joined with "; " into one string, as a single header
            // would carry them. For Content-Type, the last header wins.
            p.cookie += (p.cookie.isEmpty() ? "" : "; ") + valor;
        } else if (nome.compare("content-type", Qt::CaseInsensitive) == 0) {
            p.tipoConteudo = valor;
        }
    }
    p.corpo = pedido.body();
    const RespostaHttp r = web_.Atende(p);
    QHttpServerResponder responder = makeResponder(pedido, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(r.status));
    for (const auto& [nome, valor] : r.cabecalhos) {
        responder.writeHeader(nome, valor);
    }
    // Content-Length is always the full body's size, so a HEAD reply reports the same length as
    // the GET without sending the body.
    responder.writeHeader("Content-Length", QByteArray::number(r.corpo.size()));
    responder.writeBody(p.metodo == "HEAD" ? QByteArray() : r.corpo);
    return true;
}
