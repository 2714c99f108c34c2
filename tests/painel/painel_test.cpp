// The owner's dashboard against the real database: a day made by the register's own code, each
// figure of the API against the database and the printed reports; who may enter, and that no
// path answers without a session.
#include "dia_da_loja.h"

#include "documents/relatorio_vendas.h"
#include "painel/acesso_painel.h"
#include "painel/painel_web.h"
#include "painel/resumo_dia.h"
#include "painel/servidor_painel.h"
#include "painel/valores_json.h"
#include "turno/documentos_turno.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QThread>

namespace {

// The dashboard as its server calls it, on the test's database, with a clock the test moves.
class PainelTest : public testing::Test {
protected:
    RespostaHttp pede(const QByteArray& metodo, const QString& caminhoComConsulta,
                      const QByteArray& cookie = {}, const QByteArray& corpo = {}) {
        PedidoHttp p;
        p.metodo = metodo;
        const QUrl url(caminhoComConsulta);
        p.caminho = url.path();
        p.consulta = QUrlQuery(url);
        p.cookie = cookie;
        p.corpo = corpo;
        p.tipoConteudo = "application/x-www-form-urlencoded";
        return web.Atende(p);
    }
    RespostaHttp entra(const QString& usuario, const QString& senha) {
        QUrlQuery form;
        form.addQueryItem("usuario", usuario);
        form.addQueryItem("senha", senha);
        return pede("POST", "/entrar", {}, form.toString(QUrl::FullyEncoded).toUtf8());
    }
    // The cookie a browser sends back after a login that took.
    QByteArray sessao(const QString& usuario = "GERENTE", const QString& senha = "gerente") {
        const RespostaHttp r = entra(usuario, senha);
        EXPECT_EQ(r.status, 303) << r.corpo.toStdString();
        return r.Cabecalho("Set-Cookie").split(';').first();
    }
    QJsonObject json(const RespostaHttp& r) {
        EXPECT_EQ(r.status, 200) << r.corpo.toStdString();
        return QJsonDocument::fromJson(r.corpo).object();
    }

    BancoTeste banco;
    DiaDaLoja loja{banco};
    QDateTime relogio = QDateTime::currentDateTime();
    AcessoPainel acesso{banco.conexao(), QStringLiteral("4321")};
    PainelWeb web = [this] {
        PainelWeb w(banco.conexao(), acesso, false);
        w.Agora = [this] { return relogio; };
        return w;
    }();
};

QString doc(const QJsonObject& o, const char* chave) {
    return QString::fromUtf8(
        QJsonDocument(o.value(chave).toObject()).toJson(QJsonDocument::Compact));
}

// The amount a printed report's dotted line ends with ("TOTAL GERAL......559,63").
QString valorDaLinha(const QStringList& papel, const QString& rotulo) {
    const QRegularExpression linha("^" + QRegularExpression::escape(rotulo) +
                                   "\\.+(-?[0-9.]*,[0-9]{2})$");
    for (QString l : papel) {
        l.remove(QRegularExpression("</?[A-Za-z_]+>"));
        if (const auto m = linha.match(l); m.hasMatch()) {
            return m.captured(1);
        }
    }
    return "<" + rotulo + " não impresso>";
}

// "1.234,50" as the API writes it: "1234.50".
QString comoApi(QString reais) {
    return reais.remove('.').replace(',', '.');
}

TEST_F(PainelTest, EachFigureOfTheDayAgreesWithTheDatabaseAndThePrintedReports) {
    loja.Vende();
    ASSERT_FALSE(HasFatalFailure());
    const QDate hoje = QDate::currentDate();
    const QJsonObject r =
        json(pede("GET", "/api/resumo?dia=" + hoje.toString(Qt::ISODate), sessao()));

    // The sales, their net total and the average ticket.
    EXPECT_EQ(r["vendas"].toInt(), 9);
    EXPECT_EQ(r["total"].toString(), "559.63");
    EXPECT_EQ(r["ticket_medio"].toString(), "62.18");
    EXPECT_EQ(banco.Valor("select concat(count(*), '|', round(sum(vlliquido), 2)) from pedido "
                          "where Estatistica='S' and dtpedido=curdate()"),
              "9|559.63");
    // Every tender, as the sales report prints them under its total.
    EXPECT_EQ(doc(r, "formas"),
              R"({"credito":"100.00","credito_troca":"50.00","debito":"33.33","dinheiro":"230.80",)"
              R"("pix":"45.50","promissoria":"100.00"})");
    RelatorioVendas relatorio(banco.conexao());
    relatorio.Pesquisa(hoje, hoje);
    const QStringList papel =
        relatorio.Detalhado(48, {"GERENTE", QDateTime::currentDateTime(), "", ""});
    EXPECT_EQ(comoApi(valorDaLinha(papel, "TOTAL GERAL")), r["total"].toString())
        << papel.join('\n').toStdString();
    const std::pair<const char*, const char*> rotulos[] = {{"DINHEIRO", "dinheiro"},
                                                           {"CARTAO DE CREDITO", "credito"},
                                                           {"CARTAO DE DEBITO", "debito"},
                                                           {"PIX", "pix"},
                                                           {"NOTA PROMISSORIA", "promissoria"},
                                                           {"CREDITO TROCA", "credito_troca"}};
    for (const auto& [rotulo, chave] : rotulos) {
        EXPECT_EQ(comoApi(valorDaLinha(papel, rotulo)), r["formas"][chave].toString()) << rotulo;
    }
    // By hour: the day's total in the hours the sales were made; by register.
    Dinheiro somaHoras;
    for (const QJsonValue h : r["horas"].toArray()) {
        somaHoras += Dinheiro::DeTexto(h.toString().replace('.', ','));
    }
    EXPECT_EQ(r["horas"].toArray().size(), 24);
    EXPECT_EQ(ValorJson(somaHoras), "559.63");
    EXPECT_EQ(
        QJsonDocument(r["caixas"].toArray()).toJson(QJsonDocument::Compact),
        R"([{"caixa":3,"total":"514.13","vendas":8},{"caixa":5,"total":"45.50","vendas":1}])");

    // Cancelled at the till: the whole sale and the item, with who and how much.
    const QJsonObject c = r["canceladas"].toObject();
    EXPECT_EQ(c["vendas"].toInt(), 1);
    EXPECT_EQ(c["valor"].toString(), "45.50");
    EXPECT_EQ(c["itens"].toInt(), 1);
    EXPECT_EQ(c["valor_itens"].toString(), "45.50");
    ASSERT_EQ(c["lista"].toArray().size(), 2);
    EXPECT_EQ(c["lista"][0]["tipo"].toString(), "item");
    EXPECT_EQ(c["lista"][0]["descricao"].toString(), "QUEIJO");
    EXPECT_EQ(c["lista"][1]["operador"].toString(), "CAIXA");
    EXPECT_EQ(c["lista"][1]["caixa"].toInt(), 3);
    // The discount released, by whom.
    EXPECT_EQ(r["descontos"]["valor"].toString(), "10.01");
    EXPECT_EQ(r["descontos"]["lista"][0]["liberado_por"].toString(), "GERENTE");
    // Register 5's difference, released; register 3's drawer open with the cash it should hold,
    // as the register's closing computes it.
    EXPECT_EQ(QJsonDocument(r["diferencas"].toArray())
                  .toJson(QJsonDocument::Compact)
                  .contains(R"("caixa":5,"diferenca":"-7.30")"),
              true)
        << QJsonDocument(r["diferencas"].toArray()).toJson().toStdString();
    EXPECT_EQ(r["diferencas"][0]["liberado_por"].toString(), "GERENTE");
    ASSERT_EQ(r["gavetas"].toArray().size(), 1);
    const QJsonObject g = r["gavetas"][0].toObject();
    EXPECT_EQ(g["caixa"].toInt(), 3);
    EXPECT_EQ(g["operador"].toString(), "CAIXA");
    EXPECT_EQ(g["fundo"].toString(), "100.00");
    EXPECT_EQ(g["sangrias"].toString(), "30.00");
    EXPECT_EQ(g["dinheiro_esperado"].toString(), "255.30");
    EXPECT_EQ(g["dinheiro_esperado"].toString(),
              ValorJson(loja.turno3.DinheiroEsperado(*loja.turno3.Aberto())));
    // The held sale the supervisor set aside.
    ASSERT_EQ(r["retidas"].toArray().size(), 1);
    EXPECT_EQ(r["retidas"][0]["valor"].toString(), "20.00");
    EXPECT_EQ(r["retidas"][0]["acao"].toString(), "posta de lado");
    EXPECT_EQ(r["retidas"][0]["liberado_por"].toString(), "GERENTE");

    // Another day has nothing of it, and the figures are zero, not missing.
    const QJsonObject ontem =
        json(pede("GET", "/api/resumo?dia=" + hoje.addDays(-1).toString(Qt::ISODate), sessao()));
    EXPECT_EQ(ontem["vendas"].toInt(), 0);
    EXPECT_EQ(ontem["total"].toString(), "0.00");
    EXPECT_EQ(ontem["ticket_medio"].toString(), "0.00");
    EXPECT_EQ(ontem["formas"]["pix"].toString(), "0.00");
}

// The closing of register 5 as the dashboard lists it and as its report prints it.
TEST_F(PainelTest, AClosingShowsTheNumbersOfItsPrintedReport) {
    loja.Vende();
    ASSERT_FALSE(HasFatalFailure());
    const QJsonObject r = json(pede(
        "GET", "/api/fechamentos?dia=" + QDate::currentDate().toString(Qt::ISODate), sessao()));
    ASSERT_EQ(r["fechamentos"].toArray().size(), 1);
    const QJsonObject f = r["fechamentos"][0].toObject();
    EXPECT_EQ(f["caixa"].toInt(), 5);
    EXPECT_EQ(f["liberado_por"].toString(), "GERENTE");
    EXPECT_EQ(f["vendas"].toInt(), 1);

    const auto fechado = loja.turno5.UltimoFechado();
    ASSERT_TRUE(fechado);
    ResumoFechamento resumo{fechado->turno,
                            fechado->linhas,
                            loja.turno5.Movimentos(fechado->turno),
                            fechado->ficaNoCaixa,
                            loja.turno5.VendasDoTurno(fechado->turno),
                            fechado->supervisor};
    resumo.diferencaPrimeiraContagem = fechado->diferencaPrimeiraContagem;
    const QStringList papel =
        RelatorioFechamento({"LOJA", "5", "CAIXA", fechado->fechadoEm}, resumo, 48);
    EXPECT_EQ(comoApi(valorDaLinha(papel, "TOTAL ESPERADO (CONTADOS)")),
              f["total_esperado"].toString())
        << papel.join('\n').toStdString();
    EXPECT_EQ(comoApi(valorDaLinha(papel, "TOTAL CONTADO")), f["total_contado"].toString());
    EXPECT_EQ(comoApi(valorDaLinha(papel, "DIFERENCA")), f["diferenca"].toString());
    EXPECT_EQ(comoApi(valorDaLinha(papel, "FUNDO DE TROCO")), f["fundo"].toString());
    EXPECT_EQ(comoApi(valorDaLinha(papel, "FICA NO CAIXA")), f["fica_no_caixa"].toString());
    EXPECT_EQ(f["total_esperado"].toString(), "75.50");
    EXPECT_EQ(f["total_contado"].toString(), "68.20");
    EXPECT_EQ(f["diferenca"].toString(), "-7.30");
    EXPECT_EQ(f["diferenca_liberada"].toString(), "-7.30");
    const QJsonObject dinheiro = f["linhas"][0].toObject();
    EXPECT_EQ(dinheiro["tipo"].toString(), "D");
    EXPECT_EQ(dinheiro["esperado"].toString(), "75.50");
    EXPECT_EQ(dinheiro["contado"].toString(), "68.20");
    EXPECT_EQ(dinheiro["diferenca"].toString(), "-7.30");
}

// Two drawers open at once, one with a sale paid in cash and by card in instalments (several
// receivables of one sale): each drawer's cash as the register's closing computes it.
TEST_F(PainelTest, EachOpenDrawerHoldsTheCashItsClosingExpects) {
    loja.Vende();
    ASSERT_FALSE(HasFatalFailure());
    const Turno t5 = loja.turno5.Abre(7, Dinheiro::DeTexto("40"), QDateTime::currentDateTime());
    QThread::msleep(1100);  // it opens the second after the closing: its sales come after that
    loja.venda(loja.caixa5, {{"3", "1"}}, {.dinheiro = "50", .cartao = "50", .parcelas = 2});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(banco.Valor("select count(*) from contasreceber where numped = (select max(numped) "
                          "from pedido)"),
              "3");
    const QJsonObject r = json(pede("GET", "/api/resumo", sessao()));
    ASSERT_EQ(r["gavetas"].toArray().size(), 2);
    EXPECT_EQ(r["gavetas"][0]["dinheiro_esperado"].toString(),
              ValorJson(loja.turno3.DinheiroEsperado(*loja.turno3.Aberto())));
    EXPECT_EQ(r["gavetas"][1]["caixa"].toInt(), 5);
    EXPECT_EQ(r["gavetas"][1]["dinheiro_esperado"].toString(), "90.00");
    EXPECT_EQ(r["gavetas"][1]["dinheiro_esperado"].toString(),
              ValorJson(loja.turno5.DinheiroEsperado(t5)));
}

TEST_F(PainelTest, DaysAndBestSellers) {
    loja.Vende();
    ASSERT_FALSE(HasFatalFailure());
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    const QJsonObject dias = json(pede("GET", "/api/dias?dia=" + hoje, sessao()));
    ASSERT_EQ(dias["dias"].toArray().size(), 30);
    EXPECT_EQ(dias["dias"][29]["dia"].toString(), hoje);
    EXPECT_EQ(dias["dias"][29]["total"].toString(), "559.63");
    EXPECT_EQ(dias["dias"][0]["total"].toString(), "0.00");
    EXPECT_EQ(dias["total"].toString(), "559.63");

    const QJsonObject p = json(pede("GET", "/api/produtos?dia=" + hoje, sessao()));
    EXPECT_EQ(p["por_valor"][0]["descricao"].toString(), "CAFE");
    // The items' amounts (a discount on the whole sale is not spread over its items).
    EXPECT_EQ(p["por_valor"][0]["valor"].toString(), "400.00");
    EXPECT_EQ(p["por_quantidade"][0]["descricao"].toString(), "CAFE");
    // The banana was weighed: kilograms with three decimals.
    bool achou = false;
    for (const QJsonValue v : p["por_valor"].toArray()) {
        if (v["descricao"].toString() == "BANANA") {
            achou = true;
            EXPECT_EQ(v["unidade"].toString(), "kg");
            EXPECT_EQ(v["quantidade"].toString(), "2.000");
            EXPECT_EQ(v["valor"].toString(), "11.98");
        }
    }
    EXPECT_TRUE(achou);
    EXPECT_EQ(pede("GET", "/api/produtos?dia=" + hoje + "&inicio=2020-01-01", sessao()).status, 400)
        << "more than a year";
}

// Who enters: an operator who may release, with the register's password (stored encrypted or
// plain); a cashier, a blocked operator, a wrong password and a login built to break the
// statement are refused with the system's words.
TEST_F(PainelTest, OnlyAnOperatorWhoMayReleaseEnters) {
    struct Caso {
        const char* usuario;
        const char* senha;
        int status;
        const char* mensagem;
    } casos[] = {
        {"GERENTE", "gerente", 303, nullptr},
        {"chefe", "chefe", 303, nullptr},
        {"CAIXA", "caixa", 403, "Este usuário não tem permissão para o painel"},
        {"BLOQUEADO", "bloqueado", 403, "Este usuário não tem permissão para o painel"},
        {"GERENTE", "errada", 403, "Senha ou login errado."},
        {"' or '1'='1", "' or '1'='1", 403, "Senha ou login errado."},
        {"", "", 403, "Senha ou login errado."},
    };
    for (const Caso& c : casos) {
        const RespostaHttp r = entra(c.usuario, c.senha);
        EXPECT_EQ(r.status, c.status) << c.usuario;
        if (c.mensagem) {
            EXPECT_TRUE(r.corpo.contains(QByteArray(c.mensagem)))
                << c.usuario << r.corpo.toStdString();
            EXPECT_TRUE(r.Cabecalho("Set-Cookie").isEmpty()) << c.usuario;
        } else {
            EXPECT_EQ(r.Cabecalho("Location"), "/");
            const QByteArray cookie = r.Cabecalho("Set-Cookie");
            EXPECT_TRUE(cookie.contains("; HttpOnly")) << cookie.toStdString();
            EXPECT_TRUE(cookie.contains("; SameSite=Strict"));
            EXPECT_TRUE(cookie.contains("; Max-Age=43200"));
            EXPECT_FALSE(cookie.contains("Secure")) << "plain HTTP on 127.0.0.1";
        }
    }
    PainelWeb https(banco.conexao(), acesso, true);
    PedidoHttp p{"POST", "/entrar", {}, {}, {}, "usuario=GERENTE&senha=gerente"};
    EXPECT_TRUE(https.Atende(p).Cabecalho("Set-Cookie").contains("; Secure"));
}

// Without a valid session nothing answers but the login page: the pages lead to it, the rest is
// refused; a session ends at "Sair" and after 12 hours.
TEST_F(PainelTest, NoPathAnswersWithoutASession) {
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    const std::pair<QByteArray, QString> caminhos[] = {{"GET", "/"},
                                                       {"GET", "/hoje"},
                                                       {"GET", "/dias"},
                                                       {"GET", "/produtos"},
                                                       {"GET", "/fechamentos"},
                                                       {"GET", "/painel.js"},
                                                       {"GET", "/api/resumo?dia=" + hoje},
                                                       {"GET", "/api/dias"},
                                                       {"GET", "/api/produtos"},
                                                       {"GET", "/api/fechamentos"},
                                                       {"GET", "/api/outra"},
                                                       {"GET", "/../etc/passwd"},
                                                       {"POST", "/sair"},
                                                       {"POST", "/api/resumo"},
                                                       {"PUT", "/"},
                                                       {"GET", "/qualquer"},
                                                       {"GET", "/painel.css"}};
    const QByteArray cookies[] = {"", "painel=", "painel=0123abcd", "outro=1"};
    for (const QByteArray& cookie : cookies) {
        for (const auto& [metodo, caminho] : caminhos) {
            const RespostaHttp r = pede(metodo, caminho, cookie);
            const bool pagina = metodo == "GET" && QUrl(caminho).path().count('/') == 1 &&
                                !caminho.contains(".") && caminho != "/qualquer";
            EXPECT_EQ(r.status, pagina ? 303 : 401) << metodo.data() << " " << qPrintable(caminho);
            if (pagina) {
                EXPECT_EQ(r.Cabecalho("Location"), "/entrar");
            }
            EXPECT_FALSE(r.corpo.contains("total")) << qPrintable(caminho);
        }
    }
    // The login page answers to anyone, its style inside it.
    const RespostaHttp entrada = pede("GET", "/entrar");
    EXPECT_EQ(entrada.status, 200);
    EXPECT_TRUE(entrada.corpo.contains("<style>*")) << entrada.corpo.left(400).toStdString();
    EXPECT_TRUE(
        entrada.Cabecalho("Content-Security-Policy").contains("style-src 'self' 'unsafe-inline'"));
    EXPECT_FALSE(
        pede("GET", "/", QByteArray()).Cabecalho("Content-Security-Policy").contains("unsafe"));

    const QByteArray cookie = sessao();
    EXPECT_EQ(pede("GET", "/api/resumo", cookie).status, 200);
    EXPECT_EQ(pede("GET", "/", cookie).status, 200);
    EXPECT_EQ(pede("GET", "/painel.js", cookie).status, 200);
    EXPECT_EQ(pede("GET", "/painel.css", cookie).status, 200);
    EXPECT_EQ(pede("GET", "/api/resumo?dia=2026-13-01", cookie).status, 400);
    EXPECT_EQ(pede("GET", "/api/resumo?dia=hoje'", cookie).status, 400);
    relogio = relogio.addSecs(12 * 60 * 60);
    EXPECT_EQ(pede("GET", "/api/resumo", cookie).status, 401) << "12 hours later";

    const QByteArray outra = sessao();
    const RespostaHttp saida = pede("POST", "/sair", outra);
    EXPECT_EQ(saida.status, 303);
    EXPECT_TRUE(saida.Cabecalho("Set-Cookie").contains("Max-Age=0"));
    EXPECT_EQ(pede("GET", "/api/resumo", outra).status, 401) << "after Sair";
}

// Three wrong passwords pass unhindered; then each further attempt of that login must wait (2,
// 4, 8... seconds, as the register's login without the server): one that comes sooner is refused
// without being checked, even with the right password. Another login is not held back.
TEST_F(PainelTest, WrongPasswordsSlowTheNextAttemptsOfThatLogin) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entra("GERENTE", "errada").status, 403);
    }
    const RespostaHttp espera = entra("GERENTE", "gerente");
    EXPECT_EQ(espera.status, 429);
    EXPECT_EQ(espera.Cabecalho("Retry-After"), "2");
    EXPECT_TRUE(espera.corpo.contains("aguarde 2 segundos")) << espera.corpo.toStdString();
    EXPECT_EQ(entra("gerente", "gerente").status, 429) << "the same login in another case";
    EXPECT_EQ(entra("CHEFE", "chefe").status, 303);

    relogio = relogio.addSecs(2);
    EXPECT_EQ(entra("GERENTE", "errada").status, 403);  // the fourth wrong one: 4 s now
    relogio = relogio.addSecs(3);
    EXPECT_EQ(acesso.EsperaRestante("GERENTE", relogio), 1);
    EXPECT_EQ(entra("GERENTE", "gerente").status, 429);
    relogio = relogio.addSecs(1);
    EXPECT_EQ(entra("GERENTE", "gerente").status, 303);
    EXPECT_EQ(acesso.EsperaRestante("GERENTE", relogio), 0) << "a login that took starts over";
}

// The database finds an operator's login without regard to case or accents ("GERÊNTE" is
// GERENTE), so the slowing must count one operator's attempts together however the login is
// spelled: otherwise each spelling gets its own three free guesses and no wait at all.
TEST_F(PainelTest, TheSlowingCannotBeDodgedByAccentsInTheLogin) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entra("GERENTE", "errada").status, 403);
    }
    EXPECT_EQ(entra("GERENTE", "gerente").status, 429);
    // The same operator, spelled with accents, while GERENTE must still wait.
    for (const char* grafia : {"GERÊNTE", "GÉRENTE", "gerênte", "GERENTÉ"}) {
        const RespostaHttp r = entra(QString::fromUtf8(grafia), "errada");
        EXPECT_EQ(r.status, 429) << grafia << ": a guess checked while the operator must wait";
    }
    EXPECT_EQ(entra(QString::fromUtf8("GERÊNTE"), "gerente").status, 429)
        << "the right password let in under another spelling while the login must wait";
}

// A manager the shop blocks, or whose right to release is taken away, is out of the dashboard
// from then on, as the login refuses them: not still reading the shop's figures for the rest of
// a 12-hour session opened before.
TEST_F(PainelTest, ASessionEndsWhenItsOperatorIsBlockedOrLosesTheRight) {
    const char* mudancas[] = {"update cadusuario set status = 'N' where login = 'GERENTE'",
                              "update cadusuario set LiberaPreco = 'N' where login = 'CHEFE'"};
    const QByteArray gerente = sessao("GERENTE", "gerente");
    const QByteArray chefe = sessao("CHEFE", "chefe");
    EXPECT_EQ(pede("GET", "/api/resumo", gerente).status, 200);
    for (const char* sql : mudancas) {
        banco.ExecutaScript(QString::fromLatin1(sql) + ";");
    }
    EXPECT_EQ(entra("GERENTE", "gerente").status, 403) << "the login refuses the blocked one";
    relogio = relogio.addSecs(60);
    EXPECT_EQ(pede("GET", "/api/resumo", gerente).status, 401)
        << "a blocked operator still reads the day";
    EXPECT_EQ(pede("GET", "/api/fechamentos", chefe).status, 401)
        << "an operator without the right still reads the closings";
}

// Anyone on the shop's Wi-Fi reaches the login form without a session. The form is a few
// hundred bytes: a body of many megabytes is refused as too large (413) as soon as its length
// is known, not read whole into the memory of the database server's machine and then handled.
TEST_F(PainelTest, AHugeBodyIsRefusedBeforeItIsRead) {
    ServidorPainel servidor(web);
    const quint16 porta = servidor.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(porta, 0);
    QTcpSocket cliente;
    cliente.connectToHost(QHostAddress::LocalHost, porta);
    ASSERT_TRUE(cliente.waitForConnected(5000));
    const QByteArray corpo = "usuario=NINGUEM&senha=x&lixo=" + QByteArray(16 << 20, 'a');
    cliente.write(
        "POST /entrar HTTP/1.1\r\nHost: painel\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nContent-Length: " +
        QByteArray::number(corpo.size()) + "\r\n\r\n");
    cliente.write(corpo);
    QByteArray resposta;
    QElapsedTimer prazo;
    prazo.start();
    while (!resposta.contains("\r\n\r\n") && cliente.state() == QAbstractSocket::ConnectedState &&
           prazo.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        resposta += cliente.readAll();
    }
    resposta += cliente.readAll();
    EXPECT_TRUE(resposta.startsWith("HTTP/1.1 413")) << resposta.left(200).toStdString();
}

// The limit counts each request of a connection on its own: the login form and the requests
// after it, on the same connection and arriving in pieces, are answered as usual.
TEST_F(PainelTest, RequestsUnderTheLimitPassOneAfterAnother) {
    ServidorPainel servidor(web);
    const quint16 porta = servidor.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(porta, 0);
    QTcpSocket cliente;
    cliente.connectToHost(QHostAddress::LocalHost, porta);
    ASSERT_TRUE(cliente.waitForConnected(5000));
    auto responde = [&cliente](const QList<QByteArray>& pedacos) {
        for (const QByteArray& pedaco : pedacos) {
            cliente.write(pedaco);
            cliente.flush();
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
        }
        QByteArray resposta;
        QElapsedTimer prazo;
        prazo.start();
        while (!resposta.contains("\r\n\r\n") && prazo.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            resposta += cliente.readAll();
        }
        const qsizetype fim = resposta.indexOf("\r\n\r\n") + 4;
        const qsizetype tamanho = resposta.mid(resposta.toLower().indexOf("content-length:") + 15)
                                      .split('\r')
                                      .first()
                                      .trimmed()
                                      .toLongLong();
        while (resposta.size() < fim + tamanho && prazo.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            resposta += cliente.readAll();
        }
        return resposta;
    };
    // Twenty requests of 20 KB each: together past the limit, each well under it.
    const QByteArray enchimento(20 * 1024, 'a');
    for (int i = 0; i < 20; ++i) {
        const QByteArray r = responde(
            {"GET /entrar?x=" + enchimento.left(10 * 1024) + " HTTP/1.1\r\nHost: painel\r\n",
             "X-Enchimento: " + enchimento.left(10 * 1024) + "\r\n\r\n"});
        ASSERT_TRUE(r.startsWith("HTTP/1.1 200")) << i << ": " << r.left(200).toStdString();
    }
    const QByteArray corpo = "usuario=GERENTE&senha=gerente";
    const QByteArray r =
        responde({"POST /entrar HTTP/1.1\r\nHost: painel\r\nContent-Type: "
                  "application/x-www-form-urlencoded\r\nContent-Length: " +
                      QByteArray::number(corpo.size()) + "\r\n\r\n",
                  corpo});
    EXPECT_TRUE(r.startsWith("HTTP/1.1 303")) << r.left(200).toStdString();
    EXPECT_EQ(cliente.state(), QAbstractSocket::ConnectedState);
}

// The resident memory of this process, in megabytes.
qint64 memoriaResidenteMb() {
    QFile f("/proc/self/statm");
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return f.readAll().split(' ').value(1).toLongLong() * 4096 / (1024 * 1024);
}

// A login is at most 15 characters (cadusuario.login). The failures kept to slow a login down
// must not let a guest on the Wi-Fi fill the server's memory with invented logins of any length:
// a few hundred wrong attempts with long logins keep next to nothing.
TEST_F(PainelTest, WrongLoginsOfAnyLengthDoNotFillTheMemory) {
    const qint64 antes = memoriaResidenteMb();
    ASSERT_GT(antes, 0);
    for (int i = 0; i < 400; ++i) {
        const QString login = QString::number(i) + QString(256 * 1024, u'x');
        ASSERT_EQ(acesso.Entra(login, "errada", relogio).resultado,
                  AcessoPainel::Resultado::Recusado);
    }
    EXPECT_LT(memoriaResidenteMb() - antes, 50)
        << "megabytes kept after 400 wrong logins of 256 K characters";
}

TEST(ValoresJson, AmountsDatesAndTenderNames) {
    const std::pair<const char*, const char*> valores[] = {
        {"0", "0.00"},     {"53,05", "53.05"}, {"-7,3", "-7.30"},
        {"0,005", "0.00"}, {"0,015", "0.02"},  {"1234567,891", "1234567.89"},
        {"-0,01", "-0.01"}};
    for (const auto& [entrada, saida] : valores) {
        EXPECT_EQ(ValorJson(Dinheiro::DeTexto(entrada)), saida) << entrada;
    }
    EXPECT_EQ(DiaDoTexto("2026-12-14"), QDate(2026, 12, 14));
    for (const char* ruim : {"2026-02-30", "14/12/2026", "2026-1-1", "", "2026-12-14 or 1=1"}) {
        EXPECT_FALSE(DiaDoTexto(ruim).isValid()) << ruim;
    }
    EXPECT_EQ(ResumoDia::ChaveDaForma("CARTAO DE CREDITO"), "credito");
    EXPECT_EQ(ResumoDia::ChaveDaForma("CREDITO TROCA"), "credito_troca");
    EXPECT_EQ(ResumoDia::ChaveDaForma("VALE ALIMENTAÇÃO"), "vale_alimentacao");
}

}  // namespace
