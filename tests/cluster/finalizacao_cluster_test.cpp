// F9 on a register spread over a three-node cluster whose node hangs (SIGSTOP) with the
// finishing's batch in its socket: the register gives up on it, goes to another node and finishes
// there, and the hung node runs the batch when it wakes. The sale is finished once: one tender
// row, receivables equal to its net, its stock taken once, one receipt.
#include "no_do_cluster.h"
#include "payment/fechamento_venda.h"
#include "payment/finalizacao_venda.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/paga_na_janela.h"

#include <gtest/gtest.h>
#include <QThread>
#include <thread>

namespace {

class FinalizacaoNoCluster : public testing::Test {
protected:
    void SetUp() override {
        NoDoCluster::PreparaLoja(
            banco, " (1, 'ARROZ', 'UN', 50, 30, '7891234567895', 100, 100, 'N', 'N')");
        Conexao& conexao = banco.conexao();
        conexao.Servidores = NoDoCluster::Enderecos();
        conexao.Server = conexao.Servidores.first();
        conexao.TempoLimiteConexaoSegundos = 4;
        conexao.Connect();
        caixa.Sessao = {"CAIXA", "7", "3", "1"};
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa.MostraDescEspecial = [this] { PagaEmDinheiroNaJanela(caixa, dialogos); };
        caixa.ImprimirCupomNoFiscal = [this] { impresso << caixa.Estado.NumPedAtual; };
    }
    void TearDown() override {
        banco.conexao().AoExecutar = nullptr;
        NoDoCluster::Descongela(1);
        if (acorda.joinable()) {
            acorda.join();
        }
    }
    QString v(const QString& sql) { return banco.Valor(sql); }

    BancoTeste banco{NoDoCluster::No(1)};
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
    QStringList impresso;
    std::thread acorda;
};

TEST_F(FinalizacaoNoCluster, AFinishingWhoseNodeHangsWithItsBatchIsDoneOnce) {
    caixa.Tela.EditNum15 = "1";
    caixa.Tela.Edit1 = "7891234567895";
    caixa.AchaProd();
    const QString numped = caixa.Estado.NumPedAtual;
    ASSERT_FALSE(numped.isEmpty());
    bool congelou = false;
    banco.conexao().AoExecutar = [&](const QString& texto) {
        if (!congelou && texto.startsWith("insert into comandofeito")) {
            // The finishing's last statement before its batch leaves: node 1 hangs for longer
            // than the register waits for a reply, and wakes while it works on another node.
            congelou = true;
            NoDoCluster::Congela(1);
            acorda = std::thread([] {
                QThread::msleep(2800);
                NoDoCluster::Descongela(1);
            });
        }
    };
    for (int vez = 1; vez <= 3 && impresso.isEmpty(); ++vez) {
        dialogos.RespondeSim();
        try {
            FechamentoVenda(caixa).EncerrarVenda1Click();
        } catch (const ErroBanco& e) {
            // An outage said to the cashier, who presses F9 again.
            qInfo("F9 (vez %d): %s", vez, qUtf8Printable(e.Mensagem()));
        }
    }
    ASSERT_TRUE(congelou);
    if (acorda.joinable()) {
        acorda.join();
    }
    banco.conexao().AoExecutar = nullptr;
    QThread::msleep(500);  // node 1's late batch, if any, has run
    EXPECT_EQ(impresso, QStringList{numped});
    EXPECT_EQ(v("select Estatistica from pedido where numped=" + numped), "S");
    EXPECT_EQ(v("select count(*) from cadformapag where numped=" + numped), "1");
    EXPECT_EQ(v("select coalesce(sum(vlliq), 0) from contasreceber where numped=" + numped),
              v("select vlliquido from pedido where numped=" + numped));
    EXPECT_EQ(v("select qtestoque from cadprod where codprod=1"), "99");
    EXPECT_EQ(v("select count(*) from comandofeito where tipo='fechamento'"), "1");
}

}  // namespace
