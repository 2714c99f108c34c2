// The search beside the register keeps its connection between searches. When the server restarts
// (a nightly update, a power cut on the shop's server), the search's next query opens a new
// connection by itself; the server numbers its connections from the start again, so the number
// the search remembered now belongs to whichever connection reached it: another register's.
#include "selling/busca_em_segundo_plano.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "servidor/transacao.h"
#include "support/banco_teste.h"
#include "support/servidor_proprio.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

namespace {

qint64 idDaConexao(Conexao& conexao) {
    Query q(conexao);
    q.SQL = QStringList{"select connection_id() id"};
    q.Open();
    return q.FieldByName("id").AsInteger();
}

bool espera(const std::function<bool()>& condicao) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao() && relogio.elapsed() < 10000) {
        QThread::msleep(20);
    }
    return condicao();
}

TEST(BuscaAposReinicio, StoppingASearchAfterTheServerRestartedNeverStopsAnotherRegistersCommand) {
    ServidorProprio servidor;
    BancoTeste banco{servidor.Dados()};
    banco.ExecutaScript("insert into pedido (numped, Estatistica) values (10, 'N');\n");
    auto configura = [&](Conexao& c) {
        servidor.Dados().Configura(c, banco.Nome());
        c.TempoLimiteConexaoSegundos = 10;
    };
    Conexao principal;
    configura(principal);
    principal.Connect();
    // The server has served the shop for a while: its connections' numbers are past the few a
    // restarted server hands out first.
    for (int i = 0; i < 40; ++i) {
        Conexao c;
        configura(c);
        c.Connect();
    }
    std::atomic<qint64> idDaBusca{0};
    BuscaEmSegundoPlano busca(principal, [&](Conexao& conexao, const QString& texto) {
        idDaBusca = idDaConexao(conexao);
        if (texto == QLatin1String("arroz")) {
            Query lenta(conexao);
            lenta.SQL = QStringList{"do sleep(3)"};
            lenta.ExecSQL();
        }
        return ConsultaProdutos::Pagina{};
    });
    busca.Pede(QStringLiteral("a"));  // the day's first search: its connection opens
    ASSERT_TRUE(espera([&] { return idDaBusca != 0; }));
    QThread::msleep(300);
    const qint64 antes = idDaBusca;

    servidor.Para();
    servidor.Inicia();
    principal.Connect();

    // Another register comes back on the restarted server with the number the search's
    // connection had before.
    std::unique_ptr<Conexao> outroCaixa;
    for (int i = 0; i < 500 && !outroCaixa; ++i) {
        auto c = std::make_unique<Conexao>();
        configura(*c);
        c->Connect();
        const qint64 id = idDaConexao(*c);
        if (id == antes) {
            outroCaixa = std::move(c);
        } else if (id > antes) {
            GTEST_SKIP() << "the restarted server numbers its connections past the search's";
        }
    }
    ASSERT_TRUE(outroCaixa);

    // A third register holds the sale's row for a moment; the other register's command waits
    // for it, then writes.
    Conexao terceiro;
    configura(terceiro);
    terceiro.Connect();
    terceiro.ExecutaTexto(QStringLiteral("set session autocommit=0"));
    terceiro.ExecutaTexto(
        QStringLiteral("select Estatistica from pedido where numped=10 for update"));
    std::string falha;
    std::thread comando([&] {
        try {
            EmTransacao(*outroCaixa, [&] {
                outroCaixa->ExecutaTexto(
                    QStringLiteral("update pedido set vlliquido=7 where numped=10"));
            });
        } catch (const ErroBanco& e) {
            falha = std::to_string(e.Codigo()) + " " + e.Mensagem().toStdString();
        }
    });
    idDaBusca = 0;
    busca.Pede(QStringLiteral("arroz"));  // a slow search: its connection opens again by itself
    ASSERT_TRUE(espera([&] { return idDaBusca != 0; }));
    EXPECT_NE(idDaBusca, antes);
    QThread::msleep(300);
    busca.Pede(QStringLiteral("feijao"));  // the cashier types on: the older search is stopped
    QThread::msleep(500);
    terceiro.ExecutaTexto(QStringLiteral("rollback"));
    terceiro.ExecutaTexto(QStringLiteral("set session autocommit=1"));
    comando.join();
    EXPECT_EQ(falha, "") << "another register's command was stopped by this register's search";
    EXPECT_EQ(banco.Valor("select vlliquido from pedido where numped=10"), "7");
}

// The same, with the restarted server slow to take new connections (every register of the shop
// connecting again at once): the search's connection is being opened again while the cashier types
// on, and the number it stops is still the one from before the restart.
TEST(BuscaAposReinicio,
     StoppingASearchWhoseConnectionIsStillOpeningNeverStopsAnotherRegistersCommand) {
    ServidorProprio servidor;
    BancoTeste banco{servidor.Dados()};
    banco.ExecutaScript("insert into pedido (numped, Estatistica) values (10, 'N');\n");
    auto configura = [&](Conexao& c) {
        servidor.Dados().Configura(c, banco.Nome());
        c.TempoLimiteConexaoSegundos = 10;
    };
    Conexao principal;
    configura(principal);
    principal.Connect();
    // The server has served the shop for a while: its connections' numbers are past the few a
    // restarted server hands out first.
    for (int i = 0; i < 40; ++i) {
        Conexao c;
        configura(c);
        c.Connect();
    }
    std::atomic<qint64> idDaBusca{0};
    BuscaEmSegundoPlano busca(principal, [&](Conexao& conexao, const QString& texto) {
        idDaBusca = idDaConexao(conexao);
        if (texto == QLatin1String("arroz")) {
            Query lenta(conexao);
            lenta.SQL = QStringList{"do sleep(3)"};
            lenta.ExecSQL();
        }
        return ConsultaProdutos::Pagina{};
    });
    busca.Pede(QStringLiteral("a"));  // the day's first search: its connection opens
    ASSERT_TRUE(espera([&] { return idDaBusca != 0; }));
    QThread::msleep(300);
    const qint64 antes = idDaBusca;

    servidor.Para();
    servidor.Inicia();
    principal.Connect();

    // Another register comes back on the restarted server with the number the search's
    // connection had before.
    std::unique_ptr<Conexao> outroCaixa;
    for (int i = 0; i < 500 && !outroCaixa; ++i) {
        auto c = std::make_unique<Conexao>();
        configura(*c);
        c->Connect();
        const qint64 id = idDaConexao(*c);
        if (id == antes) {
            outroCaixa = std::move(c);
        } else if (id > antes) {
            GTEST_SKIP() << "the restarted server numbers its connections past the search's";
        }
    }
    ASSERT_TRUE(outroCaixa);

    // A third register holds the sale's row for a moment; the other register's command waits
    // for it, then writes.
    Conexao terceiro;
    configura(terceiro);
    terceiro.Connect();
    terceiro.ExecutaTexto(QStringLiteral("set session autocommit=0"));
    terceiro.ExecutaTexto(
        QStringLiteral("select Estatistica from pedido where numped=10 for update"));
    std::string falha;
    std::thread comando([&] {
        try {
            EmTransacao(*outroCaixa, [&] {
                outroCaixa->ExecutaTexto(
                    QStringLiteral("update pedido set vlliquido=7 where numped=10"));
            });
        } catch (const ErroBanco& e) {
            falha = std::to_string(e.Codigo()) + " " + e.Mensagem().toStdString();
        }
    });
    QThread::msleep(300);  // the other register's command waits for the row
    idDaBusca = 0;
    servidor.Congela();                   // slow to answer the connections coming back
    busca.Pede(QStringLiteral("arroz"));  // its connection opens again by itself
    QThread::msleep(300);
    std::thread solta([&] {
        QThread::msleep(1000);
        servidor.Descongela();
    });
    busca.Pede(QStringLiteral("feijao"));  // the cashier types on: the older search is stopped
    solta.join();
    ASSERT_TRUE(espera([&] { return idDaBusca != 0; }));
    QThread::msleep(300);
    terceiro.ExecutaTexto(QStringLiteral("rollback"));
    terceiro.ExecutaTexto(QStringLiteral("set session autocommit=1"));
    comando.join();
    EXPECT_EQ(falha, "") << "another register's command was stopped by this register's search";
    EXPECT_EQ(banco.Valor("select vlliquido from pedido where numped=10"), "7");
}

}  // namespace
