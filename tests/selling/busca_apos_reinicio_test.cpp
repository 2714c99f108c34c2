// The search beside the register keeps its connection between searches. When the server restarts
// (a nightly update, a power cut on the shop's server), the search's next query opens a new
// connection by itself; the server numbers its connections from the start again, so the number
// the search remembered now belongs to whichever connection reached it: another register's.
#include "selling/busca_em_segundo_plano.h"
#include "servidor/conexao.h"
#include "servidor/query.h"
#include "support/banco_teste.h"
#include "support/comando_de_outro_caixa.h"
#include "support/servidor_proprio.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

namespace {

bool espera(const std::function<bool()>& condicao) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao() && relogio.elapsed() < 10000) {
        QThread::msleep(20);
    }
    return condicao();
}

// A register with its search open on a server that has served the shop for a while, restarted
// after the day's first search; another register back on it with the number the search's
// connection had before, and a third one holding sale 10's row.
class BuscaAposReinicio : public testing::Test {
protected:
    void SetUp() override {
        banco.ExecutaScript("insert into pedido (numped, Estatistica) values (10, 'N');\n");
        configura(principal);
        principal.Connect();
        // Its connections' numbers are past the few a restarted server hands out first.
        for (int i = 0; i < 40; ++i) {
            Conexao c;
            configura(c);
            c.Connect();
        }
        busca = std::make_unique<BuscaEmSegundoPlano>(
            principal, [this](Conexao& conexao, const QString& texto) {
                idDaBusca = IdDaConexao(conexao);
                if (texto == QLatin1String("arroz")) {
                    Query lenta(conexao);
                    lenta.SQL = QStringList{"do sleep(3)"};
                    lenta.ExecSQL();
                }
                return ConsultaProdutos::Pagina{};
            });
        busca->Pede(QStringLiteral("a"));  // the day's first search: its connection opens
        ASSERT_TRUE(espera([&] { return idDaBusca != 0; }));
        QThread::msleep(300);
        antes = idDaBusca;

        servidor.Para();
        servidor.Inicia();
        principal.Connect();
        bool passou = false;
        outroCaixa = ConexaoComONumero([this](Conexao& c) { configura(c); }, antes, 500, passou);
        if (passou) {
            GTEST_SKIP() << "the restarted server numbers its connections past the search's";
        }
        ASSERT_TRUE(outroCaixa);
        configura(terceiro);
        terceiro.Connect();
    }
    void configura(Conexao& c) {
        servidor.Dados().Configura(c, banco.Nome());
        c.TempoLimiteConexaoSegundos = 10;
    }

    ServidorProprio servidor;
    BancoTeste banco{servidor.Dados()};
    Conexao principal, terceiro;
    std::unique_ptr<Conexao> outroCaixa;
    std::atomic<qint64> idDaBusca{0};
    qint64 antes = 0;
    std::unique_ptr<BuscaEmSegundoPlano> busca;  // made once the register's connection is set
};

TEST_F(BuscaAposReinicio, StoppingASearchAfterTheServerRestartedNeverStopsAnotherRegistersCommand) {
    ComandoDeOutroCaixa comando(*outroCaixa, terceiro);
    idDaBusca = 0;
    busca->Pede(QStringLiteral("arroz"));  // a slow search: its connection opens again by itself
    ASSERT_TRUE(espera([&] { return idDaBusca != 0; }));
    EXPECT_NE(idDaBusca, antes);
    QThread::msleep(300);
    busca->Pede(QStringLiteral("feijao"));  // the cashier types on: the older search is stopped
    QThread::msleep(500);
    EXPECT_EQ(comando.Termina(), "")
        << "another register's command was stopped by this register's search";
    EXPECT_EQ(banco.Valor("select vlliquido from pedido where numped=10"), "7");
}

// The same, with the restarted server slow to take new connections (every register of the shop
// connecting again at once): the search's connection is being opened again while the cashier types
// on, and the number it stops is still the one from before the restart.
TEST_F(BuscaAposReinicio,
       StoppingASearchWhoseConnectionIsStillOpeningNeverStopsAnotherRegistersCommand) {
    ComandoDeOutroCaixa comando(*outroCaixa, terceiro);
    QThread::msleep(300);  // the other register's command waits for the row
    idDaBusca = 0;
    servidor.Congela();                    // slow to answer the connections coming back
    busca->Pede(QStringLiteral("arroz"));  // its connection opens again by itself
    QThread::msleep(300);
    std::thread solta([&] {
        QThread::msleep(1000);
        servidor.Descongela();
    });
    busca->Pede(QStringLiteral("feijao"));  // the cashier types on: the older search is stopped
    solta.join();
    ASSERT_TRUE(espera([&] { return idDaBusca != 0; }));
    QThread::msleep(300);
    EXPECT_EQ(comando.Termina(), "")
        << "another register's command was stopped by this register's search";
    EXPECT_EQ(banco.Valor("select vlliquido from pedido where numped=10"), "7");
}

}  // namespace
