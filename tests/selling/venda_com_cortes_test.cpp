// A scan whose COMMIT travels with its writes, under cuts and a sale closed elsewhere: what it
// leaves written and what the screen shows.
#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QThread>
#include <QTime>
#include <thread>
#include "selling/caixa.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "servidor/transacao.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"

namespace {

class VendaComCortes : public testing::Test {
protected:
    void SetUp() override {
        banco.CriaFilialComConsumidor(
            "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque, quota, "
            "Excluido, foradelinha) values\n"
            " (1, 'ARROZ', 'UN', 27.9, '7891234567895', 100, 100, 'N', 'N'),\n"
            " (2, 'REFRIGERANTE', 'UN', 9.99, '7896000000026', 100, 100, 'N', 'N'),\n"
            " (10, 'LEITE', 'UN', 5.49, '7896000000101', 100, 100, 'N', 'N');\n");
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    }
    void vende(const QString& codigo) {
        caixa.Tela.EditNum15 = "1";
        caixa.Tela.Edit1 = codigo;
        caixa.AchaProd();
    }
    QString v(const QString& sql) { return banco.Valor(sql); }
    // The screen's list and the sale's rows are the same items, each once.
    void confereTelaEBanco() {
        EXPECT_EQ(v("select count(*) from pedidoitens"),
                  QString::number(caixa.Itens.Itens().size()));
        EXPECT_EQ(v("select count(distinct numitem) = count(*) from pedidoitens"), "1")
            << v("select group_concat(concat(codprod, ':', numitem) order by coditem) from "
                 "pedidoitens")
                   .toStdString();
        EXPECT_EQ(v("select round(vltotal * 100) from pedido"),
                  QString::number(caixa.Estado.TotalCupom.ParaDouble() * 100, 'f', 0));
    }
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
};

// A scan whose round trip was slow (a busy server) and whose reply was then lost: the item was
// written. The register must either show it or find it before its next item.
TEST_F(VendaComCortes, ASlowScanWhoseReplyWasLostIsNeitherLostNorDoubled) {
    banco.ExecutaScript(
        "create trigger lenta before insert on pedidoitens for each row set @espera = "
        "sleep(0.4);\n");
    vende("1");
    banco.CortaRespostaDoProximoCommit();
    try {
        vende("2");
    } catch (const ErroBanco&) {
        // an outage said to the cashier is fine, if the list is put right
    }
    EXPECT_EQ(v("select count(*) from pedidoitens where codprod=2"), "1");
    vende("10");
    confereTelaEBanco();
    EXPECT_EQ(caixa.Estado.ContadorItens, 3);
}

// Another register closes the sale between this one's product lookup and its write: nothing of
// the item is written, the cashier is told.
TEST_F(VendaComCortes, ASaleClosedElsewhereMidScanWritesNothing) {
    vende("1");
    Conexao outra;
    ServidorTeste::Atual().Configura(outra, banco.Nome());
    outra.Connect();
    bool fechou = false;
    banco.conexao().AoExecutar = [&](const QString& texto) {
        if (!fechou && texto.startsWith("insert into pedidoitens")) {
            fechou = true;
            outra.ExecutaTexto("update pedido set Estatistica='S'");
        }
    };
    QString mensagem;
    try {
        vende("2");
    } catch (const ErroBanco& e) {
        mensagem = e.Mensagem();
    }
    banco.conexao().AoExecutar = nullptr;
    EXPECT_TRUE(fechou);
    EXPECT_EQ(mensagem + dialogos.Mensagens().join("|"), QString::fromUtf8(Caixa::kVendaEncerrada));
    EXPECT_EQ(v("select count(*) from pedidoitens"), "1");
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=2"), "100/100");
}

// The connection is killed while the scan's batch runs on the server (before its COMMIT): the
// server rolled it back, the item is looked up, not found, and written once.
TEST_F(VendaComCortes, AKillMidBatchWritesTheItemOnce) {
    banco.ExecutaScript(
        "create trigger lenta before insert on pedidoitens for each row set @espera = "
        "sleep(0.15);\n");
    vende("1");
    const QString id = v("select connection_id()");
    Conexao outra;
    ServidorTeste::Atual().Configura(outra, banco.Nome());
    outra.Connect();
    bool matou = false;
    std::thread assassino;
    banco.conexao().AoExecutar = [&](const QString& texto) {
        if (!matou && texto.startsWith("insert into pedidoitens")) {
            matou = true;
            assassino = std::thread([&outra, id] {
                QThread::msleep(80);
                try {
                    outra.ExecutaTexto("kill " + id);
                } catch (...) {
                }
            });
        }
    };
    try {
        vende("2");
    } catch (const ErroBanco&) {
    }
    if (assassino.joinable()) {
        assassino.join();
    }
    banco.conexao().AoExecutar = nullptr;
    EXPECT_TRUE(matou);
    vende("10");
    confereTelaEBanco();
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=2"),
              v("select concat(100 - count(*), '/', 100 - count(*)) from pedidoitens where "
                "codprod=2"));
}

}  // namespace
