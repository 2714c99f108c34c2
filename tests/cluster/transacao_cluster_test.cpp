// Transactions on a node of a three-node cluster that rolls them back on its own: another node's
// write to a row the transaction holds is applied first, while the transaction's batch is still
// running. Nothing of the transaction may stay outside it, the COMMIT may not pass for done, and
// the command is done once, whole.
#include "finalizacao_desfeita.h"
#include "no_do_cluster.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "servidor/transacao.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>
#include <QThread>
#include <thread>

namespace {

struct Caso {
    const char* nome;
    bool esperaNoMeio;   // the rollback lands in the middle of the batch, or on its last statement
    bool comOsComandos;  // the COMMIT travels with the writes (a command with a key)
};

class TransacaoNoCluster : public testing::TestWithParam<Caso> {
protected:
    void SetUp() override {
        NoDoCluster::No(2).Configura(outra, banco.Nome());
        outra.Connect();
        banco.ExecutaScript("insert into pedido (numped, Estatistica) values (10, 'N');\n");
    }

    BancoTeste banco{NoDoCluster::No(1)};
    Conexao outra;  // another register, on node 2
};

TEST_P(TransacaoNoCluster, ARollbackByTheNodeLeavesNothingOutsideAndTheCommandIsDoneOnce) {
    ASSERT_TRUE(banco.conexao().NoCluster());
    ConfereFinalizacaoDesfeitaPeloNo(banco, banco.conexao(), outra, GetParam().esperaNoMeio,
                                     GetParam().comOsComandos);
}

INSTANTIATE_TEST_SUITE_P(Cluster, TransacaoNoCluster,
                         testing::Values(Caso{"no_meio_do_lote", true, false},
                                         Caso{"antes_do_commit", false, true}),
                         [](const testing::TestParamInfo<Caso>& info) { return info.param.nome; });

}  // namespace
