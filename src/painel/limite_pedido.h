#pragma once

#include <QtGlobal>

class QObject;
class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

// Anyone on the shop's Wi-Fi reaches the login form, and the HTTP server keeps a request's bytes
// until the request is whole: the bytes of the request being read are counted as they arrive,
// before the server reads them, and past the limit the request is answered 413 ("Connection:
// close"), its bytes dropped, the server no longer reading that connection. The socket's read
// buffer is bounded too, so that no single read takes more than a few times the limit.
namespace LimitePedido {

// A request's line, headers and body together: the login form is a few hundred bytes, the other
// requests have no body.
constexpr qint64 kMaximoBytes = 32 * 1024;

// Counts the requests of `socket`, a connection `servidorHttp` has just taken. Call it before
// the server connects to the socket's signals, so that the count runs first.
void Vigia(QTcpSocket* socket, QObject* servidorHttp);

// A server (not yet listening, a child of `servidorHttp`) whose connections are watched: TLS with
// `ssl` when it is given.
QTcpServer* NovoServidor(QObject* servidorHttp, const QSslConfiguration* ssl);

}  // namespace LimitePedido
