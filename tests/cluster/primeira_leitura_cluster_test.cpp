// A register that started while no node answered (the network came up after it) and sells once
// the cluster answers: its first scan opens the sale in a transaction the connection guards, as on
// any cluster node, never in the one-server batch that carries its own START and COMMIT (which a
// node may roll back half-way, the rest then committed statement by statement).
#include "no_do_cluster.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>

namespace {

TEST(PrimeiraLeituraNoCluster, ARegisterThatStartedWithoutTheClusterOpensItsSaleGuarded) {
    BancoTeste banco{NoDoCluster::No(1)};
    AtualizaEsquema(banco.conexao());
    banco.ExecutaScript(
        "insert into cadparametros (versao, RecebeCaixa) values ('1', 'S');\n"
        "insert into cadparametos (codfilial, CodCliConsumidor, CodProdNFe) values (1, 1, 'N');\n"
        "insert into cadcliente (codcli, cliente, cidade, cpf) values (1, 'CONSUMIDOR', '', '');\n"
        "insert into cadprod (codprod, descricao, und, punit, pcusto, ean13, qtestoque, quota, "
        "Excluido, foradelinha) values\n"
        " (1, 'ARROZ', 'UN', 50, 30, '7891234567895', 100, 100, 'N', 'N');\n");
    // The register's connection: no node answered when it started (the network down: here its
    // servers are reached at a port where nothing listens), and a read failed then.
    Conexao conexao;
    NoDoCluster::No(1).Configura(conexao, banco.Nome());
    conexao.Servidores = QStringList{QStringLiteral("127.0.0.1:1")};
    conexao.Server = conexao.Servidores.first();
    conexao.TempoLimiteConexaoSegundos = 4;
    EXPECT_THROW(conexao.Connect(), ErroBanco);
    {
        Query q(conexao);
        q.SQL = QStringList{"select 1"};
        EXPECT_THROW(q.Open(), ErroBanco);
    }
    // The network is back: the nodes answer.
    conexao.Servidores = NoDoCluster::Enderecos();
    conexao.Server = conexao.Servidores.first();
    ASSERT_FALSE(conexao.Connected());

    DialogosRoteirizados dialogos;
    Caixa caixa{conexao, dialogos};
    caixa.Sessao = {"CAIXA", "7", "3", "1"};
    caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    QStringList transacaoPropria;
    conexao.AoExecutar = [&](const QString& texto) {
        const QString t = texto.trimmed().toLower();
        if (t == QLatin1String("start transaction") || t == QLatin1String("commit")) {
            transacaoPropria << t;
        }
    };
    caixa.Tela.EditNum15 = "1";
    caixa.Tela.Edit1 = "7891234567895";
    caixa.AchaProd();
    conexao.AoExecutar = nullptr;
    ASSERT_TRUE(conexao.NoCluster());
    EXPECT_EQ(transacaoPropria, QStringList{})
        << "the first scan sent its own transaction on a cluster node, unguarded";
    const QString numped = caixa.Estado.NumPedAtual;
    ASSERT_FALSE(numped.isEmpty());
    EXPECT_EQ(banco.Valor("select count(*) from pedidoitens where numped=" + numped), "1");
}

}  // namespace
