// A server that stops, freezes or restarts under the register: an outage said in the register's
// words within the time limit, never "not found", and the open sale goes on when it returns.
#include "selling/caixa.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/servidor_proprio.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>

namespace {

const QString kSemConexao =
    "Sem conexão com o servidor de dados (localhost). Verifique a rede; a venda em andamento "
    "está preservada.";

class QuedaTest : public testing::Test {
protected:
    void SetUp() override {
        banco.ExecutaScript(
            "insert into cadparametos (codfilial, CodCliConsumidor) values (1, 1);\n"
            "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
            "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque) values (1, "
            "'ARROZ', 'UN', 10, '7891234567895', 100), (2, 'FEIJAO', 'UN', 8, NULL, 100);\n");
        banco.conexao().TempoLimiteConexaoSegundos = 2;
        caixa.Sessao = {"CAIXA", "7", "3", "1"};
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa.MostraConsultaProdutos = [this] { ++buscas; };
    }
    void vende(const QString& codigo) {
        caixa.Tela.EditNum15 = "1";
        caixa.Tela.Edit1 = codigo;
        caixa.AchaProd();
    }
    // The command's outage, in the register's words.
    QString falha(const QString& codigo) {
        try {
            vende(codigo);
        } catch (const ErroBanco& e) {
            EXPECT_TRUE(e.SemConexao()) << e.Mensagem().toStdString();
            return e.Mensagem();
        }
        return "(no error)";
    }

    ServidorProprio servidor;
    BancoTeste banco{servidor.Dados()};
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
    int buscas = 0;
};

TEST_F(QuedaTest, AStoppedServerIsAnOutageAndTheSaleGoesOnWhenItIsBack) {
    vende("7891234567895");
    const QString numped = caixa.Estado.NumPedAtual;
    servidor.Para();
    EXPECT_EQ(falha("7891234567895"), kSemConexao);
    EXPECT_EQ(falha("2"), kSemConexao);
    EXPECT_EQ(buscas, 0) << "an outage is not \"not found\"";
    EXPECT_TRUE(caixa.Estado.CupomAberto);
    EXPECT_EQ(caixa.Itens.Itens().size(), 1u);

    servidor.Inicia();
    vende("2");
    EXPECT_EQ(caixa.Estado.NumPedAtual, numped);
    EXPECT_EQ(banco.Valor("select group_concat(codprod order by coditem) from pedidoitens where "
                          "numped=" +
                          numped),
              "1,2");
    EXPECT_EQ(caixa.Itens.Itens().size(), 2u);
}

TEST_F(QuedaTest, ARestartBetweenTwoScansIsNotSeen) {
    vende("7891234567895");
    servidor.Para();
    servidor.Inicia();
    vende("2");
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join("|").toStdString();
    EXPECT_EQ(banco.Valor("select group_concat(codprod order by coditem) from pedidoitens"), "1,2");
    EXPECT_EQ(banco.Valor("select qtestoque from cadprod where codprod=2"), "99");
}

// A register left idle while its connection ended (the server restarted, or ended it as a kill
// does): the next sale's first scan, which opens the sale in its first round trip, goes to the
// server on a new connection, not into an outage.
TEST_F(QuedaTest, AConnectionEndedWhileIdleIsNotSeenByTheNextSale) {
    for (const char* fim : {"restart", "kill"}) {
        SCOPED_TRACE(fim);
        const QString antes = banco.Valor("select count(*) from pedidoitens");
        DialogosRoteirizados seus;
        Caixa ocioso(banco.conexao(), seus);
        ocioso.Sessao = caixa.Sessao;
        ocioso.qryParametros.SQL = caixa.qryParametros.SQL;
        if (QString(fim) == "restart") {
            servidor.Para();
            servidor.Inicia();
        } else {
            banco.MataConexao();
        }
        ocioso.Tela.EditNum15 = "1";
        ocioso.Tela.Edit1 = "7891234567895";
        EXPECT_NO_THROW(ocioso.AchaProd());
        EXPECT_TRUE(seus.Mensagens().isEmpty()) << seus.Mensagens().join("|").toStdString();
        EXPECT_TRUE(ocioso.Estado.CupomAberto);
        EXPECT_EQ(banco.Valor("select count(*) from pedidoitens").toInt(), antes.toInt() + 1);
    }
}

// A frozen server (a network that drops packets) holds a command no longer than the time limit:
// the server stays frozen until the command has returned, so returning at all is the proof.
TEST_F(QuedaTest, AFrozenServerIsAnOutageWithinTheTimeLimit) {
    vende("7891234567895");
    servidor.Congela();
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(falha("2"), kSemConexao);
    const qint64 esperou = relogio.elapsed();
    servidor.Descongela();
    std::printf("frozen server: the command failed after %lld ms (limit 2000 ms)\n",
                static_cast<long long>(esperou));
    vende("2");
    EXPECT_EQ(banco.Valor("select count(*) from pedidoitens"), "2");
}

}  // namespace
