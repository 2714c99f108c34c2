/*
 * Turns each parsed HTTP request into the dashboard's response. Atende serves /entrar without a
 * session; for every other path it reads the session cookie and has AcessoPainel validate it
 * against the database. Pages come from one HTML template in the Qt resources, with the view and
 * user filled in, and /api/ paths answer JSON from ResumoDia and RelatoriosPainel. Database
 * failures become 503 answers, and every answer leaving Atende gets the same cache and
 * content-security headers.
 */
#include "painel_web.h"

#include "relatorios_painel.h"
#include "resumo_dia.h"
#include "servidor/erro_banco.h"
#include "valores_json.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QByteArray kHtml = "text/html; charset=utf-8";
const QByteArray kJson = "application/json; charset=utf-8";

// Every answer: nothing cached, nothing framed, nothing loaded from anywhere but the dashboard.
void cabecalhosComuns(RespostaHttp& r, bool estiloNaPagina = false) {
    // Atende adds these after the answer is built, so every path it takes, errors included,
    // carries them.
    r.cabecalhos.push_back({"Cache-Control", "no-store"});
    r.cabecalhos.push_back({"X-Content-Type-Options", "nosniff"});
    r.cabecalhos.push_back({"X-Frame-Options", "DENY"});
    r.cabecalhos.push_back({"Referrer-Policy", "no-referrer"});
    // The login page carries its style inside it: it answers without a session.
    r.cabecalhos.push_back(
        {"Content-Security-Policy",
         QByteArray("default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
                    "form-action 'self'") +
             (estiloNaPagina ? "; style-src 'self' 'unsafe-inline'" : "")});
}

RespostaHttp json(int status, const QJsonObject& objeto) {
    RespostaHttp r;
    r.status = status;
    r.cabecalhos.push_back({"Content-Type", kJson});
    r.corpo = QJsonDocument(objeto).toJson(QJsonDocument::Compact);
    return r;
}

RespostaHttp erro(int status, const QString& mensagem) {
    return json(status, QJsonObject{{"erro", mensagem}});
}

RespostaHttp redireciona(const QByteArray& para) {
    RespostaHttp r;
    r.status = 303;
    r.cabecalhos.push_back({"Location", para});
    return r;
}

QString escapaHtml(QString texto) {
    return texto.toHtmlEscaped();
}

// The pages that need a session: path -> the page's view.
const QHash<QString, QString>& paginas() {
    static const QHash<QString, QString> p{{"/", "hoje"},
                                           {"/hoje", "hoje"},
                                           {"/dias", "dias"},
                                           {"/produtos", "produtos"},
                                           {"/fechamentos", "fechamentos"}};
    return p;
}

}  // namespace

// Header names are compared without regard to case, as HTTP treats them. The first match wins, and
// a missing header gives an empty array.
QByteArray RespostaHttp::Cabecalho(const QByteArray& nome) const {
    for (const auto& [n, v] : cabecalhos) {
        if (n.compare(nome, Qt::CaseInsensitive) == 0) {
            return v;
        }
    }
    return {};
}

PainelWeb::PainelWeb(Conexao& conexao, AcessoPainel& acesso, bool https)
    : conexao_(conexao), acesso_(acesso), https_(https) {}

QString PainelWeb::tokenDoCookie(const QByteArray& cookie) {
    for (const QByteArray& parte : cookie.split(';')) {
        const QByteArray p = parte.trimmed();
        // Each ;-separated part is trimmed, and the first whose name is exactly kCookie wins.
        // Example: with a cookie named N, 'a=1; N=abc' yields 'abc'. Without it the token is empty
        // and Valida refuses it.
        if (p.startsWith(QByteArray(kCookie) + '=')) {
            return QString::fromLatin1(p.mid(qstrlen(kCookie) + 1));
        }
    }
    return {};
}

RespostaHttp PainelWeb::arquivo(const QString& recurso, const QByteArray& tipo) {
    QFile f(QStringLiteral(":/painel/") + recurso);
    if (!f.open(QIODevice::ReadOnly)) {
        return erro(404, QStringLiteral("Não encontrado."));
    }
    RespostaHttp r;
    r.cabecalhos.push_back({"Content-Type", tipo});
    r.corpo = f.readAll();
    return r;
}

RespostaHttp PainelWeb::Atende(const PedidoHttp& p) {
    RespostaHttp r;
    const bool get = p.metodo == "GET" || p.metodo == "HEAD";
    // The login page alone answers without a session, its style inside it.
    if (p.caminho == QLatin1String("/entrar")) {
        if (get) {
            r = paginaDeEntrada({});
        } else if (p.metodo == "POST") {
            r = entrar(p);
        } else {
            r = erro(405, QStringLiteral("Método não permitido."));
        }
        cabecalhosComuns(r, true);
        return r;
    }
    const QString token = tokenDoCookie(p.cookie);
    std::optional<AcessoPainel::Sessao> sessao;
    try {
        // Valida reads the database on every request, so a lost connection answers 503 rather than
        // treating the user as logged out.
        sessao = acesso_.Valida(token, Agora());
    } catch (const ErroBanco& falha) {
        qWarning("Painel: sessão não conferida: %s", qUtf8Printable(falha.ParaLog()));
        r = erro(503, QStringLiteral("Sem conexão com o servidor de dados."));
        cabecalhosComuns(r);
        return r;
    }
    if (!sessao) {
        // A browser asking for a page is sent to the login form. Anything else, such as the
        // script's API calls, gets a 401 JSON error it can read.
        r = get && paginas().contains(p.caminho) ? redireciona("/entrar")
                                                 : erro(401, QStringLiteral("Entre no painel."));
        cabecalhosComuns(r);
        return r;
    }
    if (p.caminho == QLatin1String("/sair")) {
        // Only a POST ends a session; a GET of /sair never does.
        if (p.metodo != "POST") {
            r = erro(405, QStringLiteral("Método não permitido."));
        } else {
            acesso_.Sai(token);
            r = redireciona("/entrar");
            // The cookie is cleared with the attributes it was set with, plus Max-Age=0.
            r.cabecalhos.push_back({"Set-Cookie", QByteArray(kCookie) +
                                                      "=; Path=/; HttpOnly; SameSite=Strict; "
                                                      "Max-Age=0" +
                                                      (https_ ? "; Secure" : "")});
        }
    } else if (p.caminho.startsWith(QLatin1String("/api/"))) {
        r = get ? api(p) : erro(405, QStringLiteral("Método não permitido."));
    } else if (get && paginas().contains(p.caminho)) {
        r = arquivo(QStringLiteral("painel.html"), kHtml);
        // The view comes from the fixed table of paths. The login, as the database holds it, is
        // HTML-escaped before it goes into the page.
        r.corpo.replace("{{vista}}", paginas().value(p.caminho).toUtf8());
        r.corpo.replace("{{usuario}}", escapaHtml(sessao->login).toUtf8());
    } else if (get && p.caminho == QLatin1String("/painel.js")) {
        r = arquivo(QStringLiteral("painel.js"), "text/javascript; charset=utf-8");
    } else if (get && p.caminho == QLatin1String("/painel.css")) {
        r = arquivo(QStringLiteral("painel.css"), "text/css; charset=utf-8");
    } else {
        r = erro(404, QStringLiteral("Não encontrado."));
    }
    cabecalhosComuns(r);
    return r;
}

RespostaHttp PainelWeb::paginaDeEntrada(const QString& mensagem) {
    RespostaHttp r = arquivo(QStringLiteral("entrar.html"), kHtml);
    // The stylesheet is inlined under {{estilo}}, which only the login page's style-src allows.
    // The type is left empty since only the body is used.
    r.corpo.replace("{{estilo}}", arquivo(QStringLiteral("painel.css"), {}).corpo);
    r.corpo.replace("{{mensagem}}", escapaHtml(mensagem).toUtf8());
    return r;
}

RespostaHttp PainelWeb::entrar(const PedidoHttp& p) {
    const QUrlQuery form(QString::fromUtf8(p.corpo));
    // The form arrives URL-encoded in the body. A missing field gives an empty string, which Entra
    // refuses.
    const QString login = form.queryItemValue(QStringLiteral("usuario"), QUrl::FullyDecoded);
    const QString senha = form.queryItemValue(QStringLiteral("senha"), QUrl::FullyDecoded);
    AcessoPainel::Entrada e;
    try {
        // Only the login is trimmed; spaces in the password are kept.
        e = acesso_.Entra(login.trimmed(), senha, Agora());
    } catch (const ErroBanco& falha) {
        qWarning("Painel: entrada sem o banco: %s", qUtf8Printable(falha.ParaLog()));
        RespostaHttp r = arquivo(QStringLiteral("entrar.html"), kHtml);
        r.status = 503;
        r.corpo.replace(
            "{{mensagem}}",
            escapaHtml(QStringLiteral("Sem conexão com o servidor de dados.")).toUtf8());
        return r;
    }
    if (e.resultado != AcessoPainel::Resultado::Aceito) {
        RespostaHttp r = paginaDeEntrada(e.Mensagem());
        // Aguarde maps to 429 with Retry-After in seconds. A wrong password and a missing
        // permission both get 403, each with its own message.
        r.status = e.resultado == AcessoPainel::Resultado::Aguarde ? 429 : 403;
        if (e.resultado == AcessoPainel::Resultado::Aguarde) {
            r.cabecalhos.push_back({"Retry-After", QByteArray::number(e.esperaSegundos)});
        }
        return r;
    }
    RespostaHttp r = redireciona("/");
    // The cookie lasts exactly as long as the session, is HttpOnly and SameSite=Strict, and is
    // Secure only over HTTPS, since a browser on plain HTTP would not send a Secure cookie back.
    r.cabecalhos.push_back(
        {"Set-Cookie", QByteArray(kCookie) + '=' + e.sessao.toLatin1() +
                           "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                           QByteArray::number(AcessoPainel::kDuracaoSessaoSegundos) +
                           (https_ ? "; Secure" : "")});
    return r;
}

RespostaHttp PainelWeb::api(const PedidoHttp& p) {
    const QString textoDia = p.consulta.queryItemValue(QStringLiteral("dia"));
    // An absent dia means today by the server's clock; a present but malformed one is refused,
    // never replaced by today.
    const QDate dia = textoDia.isEmpty() ? Agora().date() : DiaDoTexto(textoDia);
    if (!dia.isValid()) {
        return erro(400, QStringLiteral("Dia inválido: use AAAA-MM-DD."));
    }
    try {
        if (p.caminho == QLatin1String("/api/resumo")) {
            return json(200, ResumoDia(conexao_).Le(dia));
        }
        if (p.caminho == QLatin1String("/api/dias")) {
            return json(200, RelatoriosPainel(conexao_).Dias(dia));
        }
        if (p.caminho == QLatin1String("/api/produtos")) {
            const QString textoInicio = p.consulta.queryItemValue(QStringLiteral("inicio"));
            const QDate inicio = textoInicio.isEmpty() ? dia : DiaDoTexto(textoInicio);
            // The period runs from inicio to dia and may span at most 366 days. inicio 366 days
            // before dia is accepted and 367 refused; inicio after dia is refused.
            if (!inicio.isValid() || inicio > dia || inicio.daysTo(dia) > 366) {
                return erro(400, QStringLiteral("Período inválido: início AAAA-MM-DD até o dia, "
                                                "no máximo um ano."));
            }
            return json(200, RelatoriosPainel(conexao_).Produtos(inicio, dia));
        }
        if (p.caminho == QLatin1String("/api/fechamentos")) {
            return json(200, RelatoriosPainel(conexao_).Fechamentos(dia));
        }
    } catch (const ErroBanco& falha) {
        qWarning("Painel: %s falhou: %s", qUtf8Printable(p.caminho),
                 qUtf8Printable(falha.ParaLog()));
        // SemConexao tells the user the server is unreachable. Any other refusal sends them to the
        // service's journal, where the detail was just logged.
        return erro(503, falha.SemConexao()
                             ? QStringLiteral("Sem conexão com o servidor de dados.")
                             : QStringLiteral("O banco de dados recusou a leitura: veja o registro "
                                              "do painel (journalctl -u pdv-lumira-painel)."));
    }
    return erro(404, QStringLiteral("Não encontrado."));
}
