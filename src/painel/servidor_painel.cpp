#include "servidor_painel.h"

#include "painel_web.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>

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
        default:
            return "OTHER";
    }
}

}  // namespace

bool ServidorPainel::handleRequest(const QHttpServerRequest& pedido, QTcpSocket* socket) {
    PedidoHttp p;
    p.metodo = metodo(pedido.method());
    p.caminho = pedido.url().path();
    p.consulta = pedido.query();
    for (const auto& [nome, valor] : pedido.headers()) {
        if (nome.compare("cookie", Qt::CaseInsensitive) == 0) {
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
    responder.writeHeader("Content-Length", QByteArray::number(r.corpo.size()));
    responder.writeBody(p.metodo == "HEAD" ? QByteArray() : r.corpo);
    return true;
}
