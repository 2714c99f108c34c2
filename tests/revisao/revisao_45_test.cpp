// A sale's scans against the rules the register's own screen applies: the branch's settings (its
// consumer customer, its way of looking codes up) and the checkout scale for what is sold by the
// kilo. What the server decides alone in a scan's batch must be what the register would decide,
// and a scan found done after a cut ends as done.
#include "data/atualizacao_esquema.h"
#include "data/conexao.h"
#include "data/erro_banco.h"
#include "selling/caixa.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/rele_mysql.h"

#include <gtest/gtest.h>

namespace {

// A shop with the register's branch (1) and a head office row (0) that the back office keeps,
// with settings of its own; a product by its barcode and one by a further barcode.
class DuasFiliais : public testing::Test {
protected:
    void prepara(const QString& filiais) {
        AtualizaEsquema(banco.conexao());
        banco.ExecutaScript(
            "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR'), (9, 'MATRIZ');\n" +
            filiais +
            "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque, quota, "
            "Excluido, foradelinha) values\n"
            " (2, 'REFRIGERANTE', 'UN', 9.99, '7896000000026', 100, 100, 'N', 'N'),\n"
            " (3, 'LEITE', 'UN', 5.49, '7896000000101', 100, 100, 'N', 'N');\n"
            "insert into codbarras (codprod, codbarras) values (3, '17896000000108');\n");
        caixa.Sessao.CodFilial = QStringLiteral("1");
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa.Tela.EditNum15 = "1";
    }
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
};

// The sale a first scan opens names the consumer customer of the register's branch, as the sale's
// items and the usual opening do, not that of whichever row of the settings comes first.
TEST_F(DuasFiliais, AFirstScanOpensTheSaleForTheBranchsConsumer) {
    prepara(
        "insert into cadparametos (codfilial, CodCliConsumidor, CodProdNFe) values\n"
        " (0, 9, 'N'), (1, 1, 'N');\n");
    caixa.Tela.Edit1 = QStringLiteral("7896000000026");
    caixa.AchaProd();
    ASSERT_TRUE(caixa.Estado.CupomAberto);
    EXPECT_EQ(banco.Valor("select group_concat(codcli) from pedidoitens").toStdString(), "1");
    EXPECT_EQ(banco.Valor("select group_concat(codcli) from pedido").toStdString(), "1");
}

// The register's branch looks codes up by reference first; a further barcode that no reference
// and no product's own barcode matches finds nothing that way, and so opens no sale, whatever the
// head office's row says.
TEST_F(DuasFiliais, AFirstScanInABranchThatLooksUpByReferenceOpensNothingItDoesNotSell) {
    prepara(
        "insert into cadparametos (codfilial, CodCliConsumidor, CodProdNFe) values\n"
        " (0, 1, 'N'), (1, 1, 'R');\n");
    caixa.Tela.Edit1 = QStringLiteral("17896000000108");
    caixa.AchaProd();
    EXPECT_EQ(banco.Valor("select count(*) from pedidoitens").toStdString(), "0");
    EXPECT_FALSE(caixa.Estado.CupomAberto);
    EXPECT_EQ(banco.Valor("select count(*) from pedido").toStdString(), "0");
}

// A product sold by the kilo whose unit came in with a control character after it (a tab, or the
// carriage return of a file's line end): the register reads it as "KG" and weighs it, so the
// server may neither open a sale for it before the weight nor write it at a quantity of 1.
class UnidadeComControle : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        AtualizaEsquema(banco.conexao());
        banco.CriaFilialComConsumidor(
            QStringLiteral(
                "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque, quota, "
                "Excluido, foradelinha) values\n"
                " (1, 'ARROZ', 'UN', 27.9, '7891234567895', 100, 100, 'N', 'N'),\n"
                " (5, 'QUEIJO', concat('KG', %1), 49.9, '7896000000309', 100, 100, 'N', 'N');\n")
                .arg(QString::fromLatin1(GetParam())));
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa.Tela.EditNum15 = "1";
    }
    void vende(const QString& codigo) {
        caixa.Tela.EditNum15 = "1";
        caixa.Tela.Edit1 = codigo;
        caixa.AchaProd();
    }
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
};

TEST_P(UnidadeComControle, AFirstScanWithoutAWeightOpensNoSale) {
    caixa.LePesoDaBalanca = [] { return Caixa::PesoDaBalanca{{}, QStringLiteral("Sem peso")}; };
    vende(QStringLiteral("7896000000309"));
    EXPECT_EQ(dialogos.Mensagens().join('|').toStdString(), "Sem peso");
    EXPECT_FALSE(caixa.Estado.CupomAberto);
    EXPECT_EQ(banco.Valor("select count(*) from pedido").toStdString(), "0");
}

TEST_P(UnidadeComControle, AScanOnAnOpenSaleSellsTheWeightTheScaleGives) {
    caixa.LePesoDaBalanca = [] { return Caixa::PesoDaBalanca{QStringLiteral("0,250"), {}}; };
    vende(QStringLiteral("7891234567895"));  // the sale is open
    ASSERT_TRUE(caixa.Estado.CupomAberto);
    vende(QStringLiteral("7896000000309"));
    EXPECT_EQ(banco.Valor("select round(qt, 3) from pedidoitens where codprod=5").toStdString(),
              "0.250");
}

std::string nomeDoControle(const testing::TestParamInfo<const char*>& info) {
    static const char* const nomes[] = {"Tab", "RetornoDeCarro", "FimDeLinha"};
    return nomes[info.index];
}

INSTANTIATE_TEST_SUITE_P(Controles, UnidadeComControle,
                         testing::Values("char(9)", "char(13)", "char(10)"), nomeDoControle);

// A barcode scanned on an open sale whose reply is lost after the server wrote the item: the key
// is found, so the scan is done. The cashier is told nothing went wrong, and the screen shows the
// item it sold, as after any scan.
TEST(ReplicaPerdida, AScanOnAnOpenSaleWhoseReplyIsLostEndsAsDoneWithItsItemShown) {
    BancoTeste banco;
    AtualizaEsquema(banco.conexao());
    banco.CriaFilialComConsumidor(
        "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque, quota, "
        "Excluido, foradelinha) values\n"
        " (1, 'ARROZ', 'UN', 27.9, '7891234567895', 100, 100, 'N', 'N'),\n"
        " (2, 'REFRIGERANTE', 'UN', 9.99, '7896000000026', 100, 100, 'N', 'N');\n");
    ReleMysql rele(ServidorTeste::Atual().porta, false);
    Conexao pelaRede;
    ServidorTeste::Atual().Configura(pelaRede, banco.Nome());
    pelaRede.Server = QStringLiteral("127.0.0.1");
    pelaRede.Socket.clear();
    pelaRede.Port = rele.Porta();
    pelaRede.Connect();
    DialogosRoteirizados dialogos;
    Caixa caixa(pelaRede, dialogos);
    caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    auto vende = [&caixa](const char* codigo) {
        caixa.Tela.EditNum15 = "1";
        caixa.Tela.Edit1 = QString::fromLatin1(codigo);
        caixa.AchaProd();
    };
    vende("7891234567895");
    ASSERT_TRUE(caixa.Estado.CupomAberto);
    rele.PerdeARespostaDe("insert into pedidoitens");
    QString erro;
    try {
        vende("7896000000026");
    } catch (const ErroBanco& e) {
        erro = e.Mensagem();
    }
    EXPECT_EQ(banco.Valor("select count(*) from pedidoitens where codprod=2").toStdString(), "1");
    EXPECT_EQ(erro.toStdString(), "");
    EXPECT_EQ(caixa.Itens.Itens().size(), 2u);
    EXPECT_EQ(caixa.Tela.lblProd.toStdString(), "REFRIGERANTE");
    EXPECT_EQ(caixa.Tela.lblUnitario.toStdString(), "9,99");
}

}  // namespace
