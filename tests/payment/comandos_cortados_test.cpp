// Money commands whose COMMIT travels with their writes, cut while another register or window
// works on the same sale: the lookup after the cut must never take what the other one wrote for
// this command's own rows.
#include "payment/fechamento_venda.h"
#include "payment/finalizacao_venda.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/paga_na_janela.h"

#include <gtest/gtest.h>

namespace {

const QString kVendaEncerrada = QString::fromUtf8(Caixa::kVendaEncerrada);

// A register of branch 1 that takes payments in its own window, two products with barcodes.
class ComandosCortados : public testing::Test {
protected:
    void SetUp() override {
        AtualizaEsquema(banco.conexao());
        banco.ExecutaScript(
            "insert into cadparametros (versao, RecebeCaixa) values ('1', 'S');\n"
            "insert into cadparametos (codfilial, CodCliConsumidor, CodProdNFe) values (1, 1, "
            "'N');\n"
            "insert into cadcliente (codcli, cliente, cidade, cpf) values (1, 'CONSUMIDOR', '', "
            "'');\n"
            "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D'), (2, "
            "'CARTAO', 'CC');\n"
            "insert into cadprod (codprod, descricao, und, punit, pcusto, ean13, qtestoque, "
            "quota, Excluido, foradelinha) values\n"
            " (1, 'ARROZ', 'UN', 50, 30, '7891234567895', 100, 100, 'N', 'N'),\n"
            " (2, 'FEIJAO', 'UN', 33.33, 20, '7896000000026', 100, 100, 'N', 'N');\n");
        caixa.Sessao = {"CAIXA", "7", "3", "1"};
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa.MostraDescEspecial = [this] { PagaEmDinheiroNaJanela(caixa, dialogos); };
        caixa.ImprimirCupomNoFiscal = [this] { impresso << caixa.Estado.NumPedAtual; };
        ServidorTeste::Atual().Configura(outra, banco.Nome());
        outra.Connect();
    }
    void TearDown() override { banco.conexao().AoExecutar = nullptr; }
    void vende(const QString& codigo) {
        caixa.Tela.EditNum15 = "1";
        caixa.Tela.Edit1 = codigo;
        caixa.AchaProd();
    }
    QString numped() const { return caixa.Estado.NumPedAtual; }
    QString v(const QString& sql) { return banco.Valor(sql); }

    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
    Conexao outra;  // another register's connection
    QStringList impresso;
};

// F9 whose batch is cut while another register finishes the same sale: this register wrote no
// payment, so it must not take the sale's being final for its own finishing (no "done", no
// receipt of money it never recorded).
TEST_F(ComandosCortados, AFinishingCutWhileAnotherRegisterFinishesTheSaleIsNotTakenAsDone) {
    vende("7891234567895");
    const QString id = v("select connection_id()");
    bool cortou = false;
    banco.conexao().AoExecutar = [&](const QString& texto) {
        if (!cortou && texto.startsWith("insert into contasreceber")) {
            cortou = true;
            // The other register's finishing commits; then this register's line goes down
            // before its batch reaches the server.
            outra.ExecutaTexto("insert into contasreceber set numped=" + numped() +
                               ", moeda=2, vlliq=50");
            outra.ExecutaTexto("update pedido set Estatistica='S', vlliquido=50 where numped=" +
                               numped());
            outra.ExecutaTexto("kill " + id);
        }
    };
    dialogos.RespondeSim();
    QString erro;
    try {
        FechamentoVenda(caixa).EncerrarVenda1Click();
    } catch (const ErroBanco& e) {
        erro = e.Mensagem();
    }
    banco.conexao().AoExecutar = nullptr;
    ASSERT_TRUE(cortou);
    // Only the other register's payment is in the database.
    EXPECT_EQ(v("select group_concat(moeda) from contasreceber"), "2");
    EXPECT_TRUE(impresso.isEmpty()) << "receipt printed for a finishing that wrote nothing";
    EXPECT_TRUE(!erro.isEmpty() || dialogos.Mensagens().contains(kVendaEncerrada))
        << "the finishing was taken as done: " << dialogos.Mensagens().join("|").toStdString();
}

// The way an item takes: a barcode on the open sale (one round trip) or an internal code.
class ItemCortado : public ComandosCortados, public testing::WithParamInterface<const char*> {};

// A scan cut before its batch reached the server, while another window of the same sale wrote an
// item under the place this scan was to take: the lookup after the cut must not take that row
// for this scan's. The scanned product is in the sale once, its stock taken once.
TEST_P(ItemCortado, AScanCutIsNotTakenAsDoneByAnotherRowInItsPlace) {
    vende("7891234567895");  // opens the sale, item 1
    const QString id = v("select connection_id()");
    bool cortou = false;
    banco.conexao().AoExecutar = [&](const QString& texto) {
        if (!cortou && texto.startsWith("insert into pedidoitens")) {
            cortou = true;
            outra.ExecutaTexto(
                "insert into pedidoitens (estatistica, numped, codcli, codprod, punit, vlliq, "
                "qt, numitem, codfunc) values ('S', " +
                numped() + ", 1, 1, 50, 50, 1, 2, 0)");
            outra.ExecutaTexto("update cadprod set qtestoque=qtestoque-1 where codprod=1");
            outra.ExecutaTexto("kill " + id);
        }
    };
    try {
        vende(QString::fromLatin1(GetParam()));
    } catch (const ErroBanco&) {
        // an outage said to the cashier is fine, if what is written is right
    }
    banco.conexao().AoExecutar = nullptr;
    ASSERT_TRUE(cortou);
    EXPECT_EQ(v("select count(*) from pedidoitens where codprod=2"), "1");
    EXPECT_EQ(v("select qtestoque from cadprod where codprod=2"), "99");
}

INSTANTIATE_TEST_SUITE_P(Leituras, ItemCortado, testing::Values("7896000000026", "2"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "codigo_de_barras"
                                                                : "codigo_interno");
                         });

}  // namespace
