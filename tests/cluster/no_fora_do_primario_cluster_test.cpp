// A register that connects to a node while the node is cut off from the others (a partition, its
// peers restarting): the node answers, but refuses work until it is back in the cluster's primary
// component. The register goes on to a node that works, and a connection to a cluster node is
// always guarded as one, also once the node is back.
#include "finalizacao_desfeita.h"
#include "no_do_cluster.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "servidor/transacao.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QThread>
#include <thread>

namespace {

class NoForaDoPrimario : public testing::Test {
protected:
    void SetUp() override {
        banco.ExecutaScript("insert into pedido (numped, Estatistica) values (10, 'N');\n");
        NoDoCluster::No(1).Configura(admin, banco.Nome());
        admin.Connect();
        admin.ExecutaTexto(QStringLiteral("set session wsrep_sync_wait=0"));
    }
    void TearDown() override {
        if (isolado) {
            Isola(false);
        }
    }
    QString estado() {
        Query q(admin);
        q.SQL = QStringList{"show status like 'wsrep_cluster_status'"};
        q.Open();
        return q.IsEmpty() ? QString() : q.FieldByName("Value").AsString();
    }
    // Node 1 cut off from the other two (or back with them), waited for.
    void Isola(bool sim) {
        admin.ExecutaTexto(QStringLiteral("set global wsrep_provider_options='gmcast.isolate=%1'")
                               .arg(sim ? 1 : 0));
        isolado = sim;
        QElapsedTimer relogio;
        relogio.start();
        const QString esperado = sim ? QStringLiteral("non-Primary") : QStringLiteral("Primary");
        while (estado() != esperado && relogio.elapsed() < 30000) {
            QThread::msleep(200);
        }
        ASSERT_EQ(estado(), esperado);
        if (!sim) {
            QThread::msleep(1000);  // the node has caught up with what it missed
        }
    }

    BancoTeste banco{NoDoCluster::No(1)};
    Conexao admin;  // the technician's, on node 1, with reads that do not wait for the cluster
    bool isolado = false;
};

TEST_F(NoForaDoPrimario, ARegisterConnectingToANodeCutOffGoesOnToANodeThatWorks) {
    Isola(true);
    Conexao conexao;
    NoDoCluster::No(1).Configura(conexao, banco.Nome());
    conexao.Servidores = NoDoCluster::Enderecos();
    conexao.Server = conexao.Servidores.first();
    conexao.TempoLimiteConexaoSegundos = 4;
    conexao.Connect();
    EXPECT_NE(conexao.Server, NoDoCluster::Enderecos().first())
        << "the register stayed on the node cut off from the cluster";
    EXPECT_TRUE(conexao.NoCluster()) << "a cluster node taken for a server alone";
    // Its work goes on meanwhile.
    std::string falha;
    try {
        EmTransacao(conexao, [&] {
            conexao.ExecutaTexto(QStringLiteral("update pedido set vlliquido=5 where numped=10"));
        });
    } catch (const ErroBanco& e) {
        falha = std::to_string(e.Codigo()) + " " + e.Mensagem().toStdString();
    }
    EXPECT_EQ(falha, "") << "the register cannot sell while two nodes of three work";
}

// A connection opened while node 1 was cut off and first used once the node is back (the node
// rejoined between the register's connecting and its command): a transaction the node rolls back
// in the middle of its batch (node 2 wrote the sale's row first) leaves nothing committed outside
// it.
TEST_F(NoForaDoPrimario, AConnectionOpenedWhileTheNodeWasCutOffIsGuardedOnceItIsBack) {
    Isola(true);
    Conexao conexao;
    NoDoCluster::No(1).Configura(conexao, banco.Nome());
    conexao.TempoLimiteConexaoSegundos = 10;
    try {
        conexao.Connect();
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.SemConexao()) << e.Mensagem().toStdString();
    }
    const bool noClusterIsolado = conexao.Connected() && conexao.NoCluster();
    Isola(false);
    if (!conexao.Connected()) {
        conexao.Connect();
    }
    EXPECT_TRUE(conexao.NoCluster() || !noClusterIsolado)
        << "the connection made on the cut-off node runs as on a server alone";

    Conexao outra;  // another register, on node 2
    NoDoCluster::No(2).Configura(outra, banco.Nome());
    outra.Connect();
    ConfereFinalizacaoDesfeitaPeloNo(banco, conexao, outra, true, false);
}

}  // namespace
