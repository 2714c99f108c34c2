// The product search beside the register runs on a connection of its own, and a newer search
// stops the older one through the register's connection. On a cluster the two connections may be
// on two nodes (each connects on its own, trying the nodes in order: a node restarting while the
// search window is open sends one of them to the next node): the order to stop names a connection
// of the search's node, and the register's node stops whatever connection has that number there,
// another register's money command included (each node numbers its connections on its own).
#include "no_do_cluster.h"
#include "selling/busca_em_segundo_plano.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "servidor/transacao.h"
#include "support/banco_teste.h"
#include "support/comando_de_outro_caixa.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

namespace {

TEST(BuscaNoCluster, StoppingASearchNeverStopsAnotherRegistersCommandOnAnotherNode) {
    BancoTeste banco{NoDoCluster::No(1)};
    banco.ExecutaScript("insert into pedido (numped, Estatistica) values (10, 'N');\n");
    auto configura = [&](Conexao& c, int no) {
        NoDoCluster::No(no).Configura(c, banco.Nome());
        c.Servidores = NoDoCluster::Enderecos();
        c.Server = c.Servidores.at(no - 1);
        c.TempoLimiteConexaoSegundos = 10;
    };
    // The register, on node 1 when its search window opens.
    Conexao principal;
    configura(principal, 1);
    principal.Connect();
    std::atomic<qint64> idDaBusca{0};
    BuscaEmSegundoPlano busca(principal, [&](Conexao& conexao, const QString& texto) {
        if (texto == QLatin1String("arroz")) {
            idDaBusca = IdDaConexao(conexao);
            Query lenta(conexao);
            lenta.SQL = QStringList{"do sleep(3)"};
            lenta.ExecSQL();
        }
        return ConsultaProdutos::Pagina{};
    });
    // Node 1 stopped answering the register for a moment: its connection is now on node 2, as
    // Connect leaves it after trying the servers in order.
    principal.Server = NoDoCluster::Enderecos().at(1);
    principal.Connect();
    ASSERT_TRUE(principal.NoCluster());

    // Node 1 numbers its connections ahead of node 2 (so that node 2 reaches the search's number
    // below).
    auto proximoId = [&](int no) {
        Conexao c;
        configura(c, no);
        c.Connect();
        return IdDaConexao(c);
    };
    const qint64 noDois = proximoId(2);
    for (int i = 0; i < 2000 && proximoId(1) < noDois + 20; ++i) {
    }
    busca.Pede(QStringLiteral("arroz"));  // a slow search, on node 1
    QElapsedTimer relogio;
    relogio.start();
    while (idDaBusca == 0 && relogio.elapsed() < 5000) {
        QThread::msleep(20);
    }
    ASSERT_NE(idDaBusca, 0);

    // Another register on node 2, whose connection has the number the search's has on node 1
    // (each node numbers its own connections).
    bool passou = false;
    // Each connection takes the node's next number: as many as the numbers apart at the most.
    std::unique_ptr<Conexao> outroCaixa =
        ConexaoComONumero([&](Conexao& c) { configura(c, 2); }, idDaBusca, idDaBusca + 100, passou);
    if (passou) {
        GTEST_SKIP() << "node 2 numbers its connections past the search's";
    }
    ASSERT_TRUE(outroCaixa);

    // A third register holds the sale's row for a moment; the other register's command waits
    // for it, then writes.
    Conexao terceiro;
    configura(terceiro, 2);
    terceiro.Connect();
    ComandoDeOutroCaixa comando(*outroCaixa, terceiro);
    QThread::msleep(500);
    busca.Pede(QStringLiteral("feijao"));  // the cashier types on: the older search is stopped
    QThread::msleep(500);
    EXPECT_EQ(comando.Termina(), "")
        << "another register's command was stopped by this register's search";
    EXPECT_EQ(banco.Valor("select vlliquido from pedido where numped=10"), "7");
}

}  // namespace
