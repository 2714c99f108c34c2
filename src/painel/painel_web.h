#pragma once

#include "acesso_painel.h"

#include <QByteArray>
#include <QDateTime>
#include <QUrlQuery>
#include <functional>
#include <utility>
#include <vector>

class Conexao;

// A request as the dashboard reads it, whatever carried it.
struct PedidoHttp {
    QByteArray metodo;  // "GET", "POST", ...
    QString caminho;    // "/api/resumo"
    QUrlQuery consulta;
    QByteArray cookie;  // the Cookie header
    QByteArray tipoConteudo;
    QByteArray corpo;
};

struct RespostaHttp {
    int status = 200;
    std::vector<std::pair<QByteArray, QByteArray>> cabecalhos;
    QByteArray corpo;
    QByteArray Cabecalho(const QByteArray& nome) const;
};

// The dashboard's pages and API: every path answers only within a session (the login page and
// its form excepted); a page asked for without one leads to the login, the rest is refused (401).
// Only reads the shop database; nothing typed reaches a statement unbound.
class PainelWeb {
public:
    // `https`: the pages are served over TLS (the session cookie is then Secure).
    PainelWeb(Conexao& conexao, AcessoPainel& acesso, bool https);

    RespostaHttp Atende(const PedidoHttp& pedido);

    static constexpr const char* kCookie = "painel";
    // The shop's clock (tests set it).
    std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };

private:
    RespostaHttp entrar(const PedidoHttp& pedido);
    RespostaHttp paginaDeEntrada(const QString& mensagem);
    RespostaHttp api(const PedidoHttp& pedido);
    RespostaHttp arquivo(const QString& recurso, const QByteArray& tipo);
    static QString tokenDoCookie(const QByteArray& cookie);

    Conexao& conexao_;
    AcessoPainel& acesso_;
    bool https_;
};
