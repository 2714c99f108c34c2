#include "limite_pedido.h"

#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace LimitePedido {

namespace {

// How long a refused connection is drained before it is closed: closing at once while the client
// still sends would reset the connection and the client might never read the 413.
constexpr int kDrenoMs = 5000;

void recusa(QTcpSocket* socket, QObject* servidorHttp) {
    QObject::disconnect(socket, &QTcpSocket::readyRead, servidorHttp, nullptr);
    QObject::disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
    if (socket->isTransactionStarted()) {
        socket->commitTransaction();
    }
    socket->readAll();
    const QByteArray corpo = QByteArrayLiteral("Pedido grande demais.\n");
    socket->write(
        "HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Content-Length: " +
        QByteArray::number(corpo.size()) +
        "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + corpo);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    QTimer::singleShot(kDrenoMs, socket, [socket] { socket->disconnectFromHost(); });
    qWarning("Painel: pedido de %s recusado: mais de %lld bytes",
             qUtf8Printable(socket->peerAddress().toString()), kMaximoBytes);
}

// The server hands each connection over through nextPendingConnection(): the watch is set there,
// before the HTTP server connects to it.
template <class Base>
class ServidorVigiado : public Base {
public:
    ServidorVigiado(QObject* servidorHttp) : Base(servidorHttp), servidorHttp_(servidorHttp) {}
    QTcpSocket* nextPendingConnection() override {
        QTcpSocket* socket = Base::nextPendingConnection();
        if (socket) {
            Vigia(socket, servidorHttp_);
        }
        return socket;
    }

private:
    QObject* servidorHttp_;
};

}  // namespace

void Vigia(QTcpSocket* socket, QObject* servidorHttp) {
    socket->setReadBufferSize(2 * kMaximoBytes);
    auto lidos = std::make_shared<qint64>(0);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, servidorHttp, lidos] {
        // The HTTP server reads each request inside a transaction that ends when the request is
        // whole: none started, this is a new request. The server has read everything before,
        // so what is available now is what just arrived.
        if (!socket->isTransactionStarted()) {
            *lidos = 0;
        }
        *lidos += socket->bytesAvailable();
        if (*lidos > kMaximoBytes) {
            recusa(socket, servidorHttp);
        }
    });
}

QTcpServer* NovoServidor(QObject* servidorHttp, const QSslConfiguration* ssl) {
    if (ssl) {
        auto* servidor = new ServidorVigiado<QSslServer>(servidorHttp);
        servidor->setSslConfiguration(*ssl);
        return servidor;
    }
    return new ServidorVigiado<QTcpServer>(servidorHttp);
}

}  // namespace LimitePedido
