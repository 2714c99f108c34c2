// A real browser on the dashboard: Debian's headless Chromium, trusting the shop's authority,
// loads the pages over HTTPS, logs in and finds the day's total and its chart.
#include "dia_da_loja.h"

#include "painel/acesso_painel.h"
#include "painel/painel_web.h"
#include "painel/servidor_painel.h"
#include "support/autoridade_teste.h"

#include <gtest/gtest.h>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

namespace {

TEST(PainelNoNavegador, TheOwnerLogsInOverHttpsAndSeesTheDaysTotalAndChart) {
    BancoTeste banco;
    DiaDaLoja loja(banco);
    loja.Vende();
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    QTemporaryDir pasta;
    ASSERT_TRUE(CriaAutoridadeEServidor(pasta.path(), "Loja"));
    AcessoPainel acesso(banco.conexao(), QStringLiteral("4321"));
    PainelWeb web(banco.conexao(), acesso, true);
    ServidorPainel servidor(web);
    ASSERT_TRUE(servidor.LigaTls(pasta.filePath("servidor.pem"), pasta.filePath("servidor.key")));
    const quint16 porta = servidor.listen(QHostAddress::LocalHost, 0);
    ASSERT_GT(porta, 0);

    // The browser runs beside this thread's event loop, which serves it.
    QProcess navegador;
    QEventLoop laco;
    QObject::connect(&navegador, &QProcess::finished, &laco, &QEventLoop::quit);
    QObject::connect(&navegador, &QProcess::errorOccurred, &laco, &QEventLoop::quit);
    QTimer::singleShot(120000, &laco, &QEventLoop::quit);
    QStringList argumentos{CaminhoFonte("tests/painel/navegador_painel.py"),
                           QStringLiteral("https://localhost:%1").arg(porta),
                           pasta.filePath("ca.pem"),
                           "GERENTE",
                           "gerente",
                           pasta.path()};
    // scripts/screenshot asks for the guide's pictures of the pages at a phone's width.
    if (const QString fotos = qEnvironmentVariable("PDV_PAINEL_FOTOS"); !fotos.isEmpty()) {
        argumentos << fotos;
    }
    navegador.start(QStringLiteral("/usr/bin/python3"), argumentos);
    laco.exec();
    ASSERT_EQ(navegador.state(), QProcess::NotRunning) << "the browser did not finish";
    const QByteArray erros = navegador.readAllStandardError();
    ASSERT_EQ(navegador.exitCode(), 0) << erros.toStdString();
    const QJsonObject pagina = QJsonDocument::fromJson(navegador.readAllStandardOutput()).object();
    EXPECT_EQ(pagina["total"].toString(), QStringLiteral("R$ 559,63"))
        << pagina["texto"].toString().toStdString();
    EXPECT_EQ(pagina["vendas"].toString(), "9");
    EXPECT_GT(pagina["barras"].toInt(), 0) << "the chart of sales by hour";
    EXPECT_TRUE(pagina["texto"].toString().contains("Caixas abertos"));
    EXPECT_TRUE(pagina["cookie_visivel"].toString().isEmpty()) << "the session cookie is HttpOnly";
}

}  // namespace
