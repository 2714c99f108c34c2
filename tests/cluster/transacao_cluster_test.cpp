// Transactions on a node of a three-node cluster that rolls them back on its own: another node's
// write to a row the transaction holds is applied first, while the transaction's batch is still
// running. Nothing of the transaction may stay outside it, the COMMIT may not pass for done, and
// the command is done once, whole.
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
    QString v(const QString& sql) { return banco.Valor(sql); }

    BancoTeste banco{NoDoCluster::No(1)};
    Conexao outra;  // another register, on node 2
};

TEST_P(TransacaoNoCluster, ARollbackByTheNodeLeavesNothingOutsideAndTheCommandIsDoneOnce) {
    Conexao& conexao = banco.conexao();
    ASSERT_TRUE(conexao.NoCluster());
    int tentativas = 0;
    std::thread outroNo;
    auto escreve = [&](const QString& sql) {
        Query q(conexao);
        q.SQL = QStringList{sql};
        q.ExecSQLAdiado();
    };
    // A statement the node finishes after it has rolled the transaction back: its wait is cut
    // short without an error.
    auto esperaNaPrimeira = [&] {
        if (tentativas == 1) {
            escreve(QStringLiteral("do sleep(1.5)"));
        }
    };
    const auto corpo = [&] {
        Query trava(conexao);
        trava.SQL = QStringList{"select Estatistica from pedido where numped=10 for update"};
        trava.Open();
        if (tentativas == 1) {
            // Node 2 writes the sale's row while this batch runs on node 1.
            outroNo = std::thread([this] {
                QThread::msleep(500);
                outra.ExecutaTexto(QStringLiteral("update pedido set vlliquido=1 where numped=10"));
            });
        }
        escreve(QStringLiteral("insert into contasreceber set numped=10, moeda=1, vlliq=50"));
        if (GetParam().esperaNoMeio) {
            esperaNaPrimeira();
        }
        escreve(QStringLiteral("insert into cadformapag set numped=10, valor=50, codmoeda=1"));
        escreve(QStringLiteral("update pedido set Estatistica='S' where numped=10"));
        if (!GetParam().esperaNoMeio) {
            esperaNaPrimeira();
        }
    };
    const auto comando = [&] {
        if (GetParam().comOsComandos) {
            EmTransacaoComChave(
                conexao, corpo, [] { return false; }, [&] { ++tentativas; });
        } else {
            EmTransacao(conexao, corpo, [&] { ++tentativas; });
        }
    };
    try {
        comando();
    } catch (const ErroBanco& e) {
        // Too late in the command to run it again on its own: the cashier is told to try again.
        EXPECT_EQ(e.Codigo(), 1213) << e.Mensagem().toStdString();
        comando();
    }
    if (outroNo.joinable()) {
        outroNo.join();
    }
    EXPECT_GE(tentativas, 2) << "the rolled-back transaction passed for committed";
    EXPECT_EQ(v("select count(*) from contasreceber where numped=10"), "1");
    EXPECT_EQ(v("select count(*) from cadformapag where numped=10"), "1");
    EXPECT_EQ(v("select concat(Estatistica, '/', vlliquido) from pedido where numped=10"), "S/1");
}

INSTANTIATE_TEST_SUITE_P(Cluster, TransacaoNoCluster,
                         testing::Values(Caso{"no_meio_do_lote", true, false},
                                         Caso{"antes_do_commit", false, true}),
                         [](const testing::TestParamInfo<Caso>& info) { return info.param.nome; });

}  // namespace
