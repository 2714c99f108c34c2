/*
 * A fake HTTPS bank on loopback that demands a client certificate. CriaCertificados must run
 * first: the constructor loads banco.pem and banco.key as the server identity and loja.pem as the
 * only trusted issuer. Each accepted socket gets a handler that buffers bytes until one whole HTTP
 * request arrives. The handler records the request in Pedidos, asks the test's Responde for the
 * reply, then writes it and closes the connection.
 */
#include "banco_pix_falso.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include <memory>

namespace {

bool certificado(const QString& pasta, const QString& base, const QString& nome) {
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                              "/CN=" + nome, "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                              pasta + "/" + base + ".key", "-out", pasta + "/" + base + ".pem"});
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
}

// An unreadable file yields an empty array.
QByteArray le(const QString& caminho) {
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

// Both certificates are self-signed, so the bank trusts loja.pem itself as the issuer of the
// shop's certificate.
bool CriaCertificados(const QString& pasta) {
    return certificado(pasta, "banco", "127.0.0.1") && certificado(pasta, "loja", "loja");
}

BancoFalso::BancoFalso(const QString& pasta) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(QSslCertificate::fromData(le(pasta + "/banco.pem")).first());
    ssl.setPrivateKey(QSslKey(le(pasta + "/banco.key"), QSsl::Ec));
    // With VerifyPeer, a client that shows no certificate signed by loja.pem fails the handshake.
    ssl.setCaCertificates(QSslCertificate::fromData(le(pasta + "/loja.pem")));
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    servidor_.setSslConfiguration(ssl);
    // The loop drains every connection that is waiting, not just one per signal.
    QObject::connect(&servidor_, &QTcpServer::pendingConnectionAvailable, [this] {
        while (auto* s = qobject_cast<QSslSocket*>(servidor_.nextPendingConnection())) {
            atende(s);
        }
    });
    // Port 0 is implied, so the system picks a free port; Url reads it back.
    servidor_.listen(QHostAddress::LocalHost);
}

QString BancoFalso::Url() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(servidor_.serverPort());
}

void BancoFalso::atende(QSslSocket* s) {
    // The buffer is shared by every readyRead call on this socket, so a request split across reads
    // is joined.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
    QObject::connect(s, &QSslSocket::readyRead, s, [this, s, buffer] {
        *buffer += s->readAll();
        // Until the blank line ending the headers arrives, nothing is parsed.
        const qsizetype fim = buffer->indexOf("\r\n\r\n");
        if (fim < 0) {
            return;
        }
        PedidoAoBanco p;
        // Lines split on LF; trimming removes the CR. The request line gives method and path, e.g.
        // "POST /cob HTTP/1.1".
        const QList<QByteArray> linhas = buffer->left(fim).split('\n');
        const QList<QByteArray> primeira = linhas.first().trimmed().split(' ');
        p.metodo = primeira.value(0);
        p.caminho = primeira.value(1);
        qsizetype tamanho = 0;
        for (const QByteArray& l : linhas.mid(1)) {
            const QByteArray nome = l.left(l.indexOf(':')).trimmed().toLower();
            const QByteArray valor = l.mid(l.indexOf(':') + 1).trimmed();
            if (nome == "content-length") {
                tamanho = valor.toLongLong();
            } else if (nome == "authorization") {
                p.autorizacao = valor;
            }
        }
        // If the body is shorter than Content-Length, wait for more bytes. A missing header means
        // no body.
        if (buffer->size() < fim + 4 + tamanho) {
            return;
        }
        p.corpo = buffer->mid(fim + 4, tamanho);
        // Cleared, so a later request on the same socket starts fresh.
        buffer->clear();
        Pedidos << p;
        const RespostaDoBanco r = Responde(p);
        // The socket stays open with no reply, so the client sees a bank that hangs.
        if (!r.responde) {
            return;
        }
        // The reason phrase is always "OK", whatever the status.
        s->write("HTTP/1.1 " + QByteArray::number(r.status) +
                 " OK\r\nContent-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(r.corpo.size()) + "\r\nConnection: close\r\n\r\n" + r.corpo);
        s->disconnectFromHost();
    });
}
