// A barcode scanned on an open sale goes in one round trip, the server writing the item from the
// product it finds. Whatever way a scan takes, the rows, the list and the totals are those the
// register's own rules give: the price shown, the amount in cents, the stock, the tier of the
// quantity; a product the server may not write on its own (a price beyond whole cents, one the
// scale weighs, none, no price) takes the usual way, and an unknown code writes nothing.
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/rele_mysql.h"
#include "valores/dinheiro.h"
#include "valores/formato_numero.h"

#include <gtest/gtest.h>
#include <QThread>

namespace {

// The test database reached through the test's relay, which may lose a reply.
void LigaPeloRele(Conexao& conexao, const BancoTeste& banco, const ReleMysql& rele) {
    ServidorTeste::Atual().Configura(conexao, banco.Nome());
    conexao.Server = QStringLiteral("127.0.0.1");
    conexao.Socket.clear();
    conexao.Port = rele.Porta();
    conexao.Connect();
}

// Six products: by barcode, a tier, a further barcode, beyond whole cents, by the kilo, no price.
class ComProdutos : public testing::Test {
protected:
    void SetUp() override {
        AtualizaEsquema(banco.conexao());
        banco.CriaFilialComConsumidor(
            "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque, quota, "
            "Excluido, foradelinha) values\n"
            " (1, 'ARROZ', 'UN', 27.9, '7891234567895', 100, 100, 'N', 'N'),\n"
            " (2, 'REFRIGERANTE', 'UN', 9.99, '7896000000026', 100, 100, 'N', 'N'),\n"
            " (3, 'LEITE', 'UN', 5.49, '7896000000101', 100, 100, 'N', 'N'),\n"
            " (4, 'PARAFUSO', 'UN', 2.675, '7896000000200', 100, 100, 'N', 'N'),\n"
            " (5, 'QUEIJO', 'KG', 49.9, '7896000000309', 100, 100, 'N', 'N'),\n"
            " (6, 'BRINDE', 'UN', 0, '7896000000408', 100, 100, 'N', 'N');\n"
            "insert into codbarras (codprod, codbarras) values (3, '17896000000108');\n"
            "insert into PrecoQtde (codprod, qtde, preco) values (2, 3, 8.5);\n");
        caixa.Sessao.CodFilial = QStringLiteral("1");
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa.LePesoDaBalanca = [] { return Caixa::PesoDaBalanca{QStringLiteral("0,250"), {}}; };
    }
    void vende(const QString& codigo, const QString& quantidade) {
        caixa.Tela.EditNum15 = quantidade;
        caixa.Estado.QuantidadeDigitada = quantidade != "1";
        caixa.Tela.Edit1 = codigo;
        caixa.AchaProd();
    }
    QString v(const QString& sql) { return banco.Valor(sql); }
    double n(const QString& sql) { return v(sql).replace(u',', u'.').toDouble(); }
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
};

class LeituraRapida : public ComProdutos {
protected:
    void SetUp() override {
        ComProdutos::SetUp();
        vende("7891234567895", "1");  // the sale is open
    }
};

TEST_F(LeituraRapida, EachScanWritesWhatTheRegistersRulesGive) {
    struct Caso {
        const char* codigo;
        const char* quantidade;
        double preco;         // the product's price, or its tier's
        const char* vendida;  // the quantity written ("0.25": the scale's weight)
        const char* estoque;  // the product's stock after
    };
    const Caso casos[] = {
        {"7891234567895", "2", 27.9, "2", "97"},  // the opening scan took one
        {"7896000000026", "3", 8.5, "3", "97"},   // the tier of three
        {"7896000000026", "1", 9.99, "1", "96"},
        {"17896000000108", "0,333", 5.49, "0.333", "99.667"},  // a further barcode
        {"7896000000200", "1", 2.675, "1", "99"},              // a price beyond whole cents
        {"7896000000309", "1", 49.9, "0.25", "99.75"},         // weighed by the scale
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        const int antes = caixa.Estado.ContadorItens;
        vende(caso.codigo, caso.quantidade);
        ASSERT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
        ASSERT_EQ(caixa.Estado.ContadorItens, antes + 1);
        // As the usual way computes it: the price as shown, times the quantity, in cents.
        const double mostrado = *LerNumeroTela(FormatFloat("##,##0.00", caso.preco));
        const Dinheiro valor = Dinheiro::DeDouble(mostrado).VezesEmCentavos(
            Dinheiro::DeDouble(QString::fromLatin1(caso.vendida).toDouble()));
        const QString onde = QStringLiteral(" from pedidoitens where numitem = %1").arg(antes + 1);
        EXPECT_DOUBLE_EQ(n("select punit" + onde), mostrado);
        EXPECT_DOUBLE_EQ(n("select qt" + onde), QString::fromLatin1(caso.vendida).toDouble());
        EXPECT_DOUBLE_EQ(n("select vlliq" + onde), valor.ParaDouble());
        EXPECT_DOUBLE_EQ(
            n("select qtestoque from cadprod where codprod = (select codprod" + onde + ")"),
            QString::fromLatin1(caso.estoque).toDouble());
        EXPECT_EQ(caixa.Tela.lblUnitario.toStdString(),
                  FormatFloat("##,##0.00", mostrado).toStdString());
        EXPECT_EQ(caixa.Itens.Itens().back().vlliq, valor.ParaDouble());
        EXPECT_EQ(v("select round(vltotal * 100) from pedido"),
                  QString::number(caixa.Estado.TotalCupom.ParaDouble() * 100, 'f', 0));
    }
}

TEST_F(LeituraRapida, ACodeWithNothingToSellWritesNothing) {
    for (const auto& [codigo, mensagem] : {std::pair{"7896000000408", "Produto sem preço de venda"},
                                           std::pair{"7899999999999", ""}}) {
        SCOPED_TRACE(codigo);
        dialogos.Limpa();
        vende(codigo, "1");
        EXPECT_EQ(dialogos.Mensagens().join('|').toStdString(), mensagem);
        EXPECT_EQ(caixa.Estado.ContadorItens, 1);
        EXPECT_EQ(v("select count(*) from pedidoitens"), "1");
        EXPECT_EQ(v("select sum(qtestoque) from cadprod"), "599");
    }
}

// A free register's scan: the settings, the product and the sale's opening travel together, and
// the server opens the sale only for what the scan goes on to sell. Whatever the way, the sale
// opens as the usual opening does (the consumer customer, today) or not at all.
TEST_F(ComProdutos, ASalesFirstScanOpensItOnlyForWhatItSells) {
    struct Caso {
        const char* nome;
        const char* preparo;  // the shop's state before the scan
        const char* codigo;
        const char* vendido;  // the product sold, "" for none (and no sale opened)
        const char* mensagem;
    };
    const Caso casos[] = {
        {"barcode", "", "7896000000026", "2", ""},
        {"further barcode", "", "17896000000108", "3", ""},
        {"internal code", "", "4", "4", ""},
        {"unknown code", "", "7899999999999", "", ""},
        {"scale without a weight", "", "7896000000309", "", "Sem peso"},
        {"reference first",
         "update cadparametos set CodProdNFe='R';\nupdate cadprod set "
         "referencia='7896000000026' where codprod=3",
         "7896000000026", "3", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        BancoTeste loja;
        AtualizaEsquema(loja.conexao());
        loja.CriaFilialComConsumidor(
            "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque, quota, "
            "Excluido, foradelinha) values\n"
            " (2, 'REFRIGERANTE', 'UN', 9.99, '7896000000026', 100, 100, 'N', 'N'),\n"
            " (3, 'LEITE', 'UN', 5.49, '7896000000101', 100, 100, 'N', 'N'),\n"
            " (4, 'PARAFUSO', 'UN', 2.5, '7896000000200', 100, 100, 'N', 'N'),\n"
            " (5, 'QUEIJO', 'KG', 49.9, '7896000000309', 100, 100, 'N', 'N');\n"
            "insert into codbarras (codprod, codbarras) values (3, '17896000000108');\n" +
            QString::fromUtf8(caso.preparo));
        DialogosRoteirizados avisos;
        Caixa livre(loja.conexao(), avisos);
        livre.Sessao.CodFilial = QStringLiteral("1");
        livre.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        livre.LePesoDaBalanca = [] { return Caixa::PesoDaBalanca{{}, QStringLiteral("Sem peso")}; };
        livre.Tela.EditNum15 = "1";
        livre.Tela.Edit1 = QString::fromLatin1(caso.codigo);
        livre.AchaProd();
        EXPECT_EQ(avisos.Mensagens().join('|').toStdString(), caso.mensagem);
        const bool vendeu = *caso.vendido != 0;
        EXPECT_EQ(loja.Valor("select count(*) from pedido").toStdString(), vendeu ? "1" : "0");
        EXPECT_EQ(livre.Estado.CupomAberto, vendeu);
        if (vendeu) {
            EXPECT_EQ(loja.Valor("select concat(codcli, ':', numped) from pedido").toStdString(),
                      "1:" + livre.Estado.NumPedAtual.toStdString());
            EXPECT_EQ(loja.Valor("select group_concat(codprod) from pedidoitens").toStdString(),
                      caso.vendido);
            EXPECT_EQ(livre.Itens.Itens().size(), 1u);
        }
    }
}

// A drawer that is not open refuses the scan before anything is written.
TEST_F(ComProdutos, AClosedDrawerOpensNoSale) {
    caixa.MotivoCaixaFechado = [] { return std::optional<QString>(QStringLiteral("fechado")); };
    EXPECT_THROW(vende("7896000000026", "1"), std::runtime_error);
    EXPECT_EQ(v("select count(*) from pedido"), "0");
}

// The reply of the first scan's round trip is lost after the server opened the sale: the round
// trip is not run again (that would open a second sale), and the next scan, the server back, goes
// on in the sale the lost one opened (found by the opening's key): no empty sale stays open.
TEST_F(ComProdutos, AFirstScanWhoseReplyIsLostOpensOneSaleAtMost) {
    ReleMysql rele(ServidorTeste::Atual().porta, false);
    Conexao pelaRede;
    LigaPeloRele(pelaRede, banco, rele);
    Caixa remoto(pelaRede, dialogos);
    remoto.Sessao.CodFilial = QStringLiteral("1");
    remoto.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    rele.PerdeARespostaDe("insert into pedido");
    remoto.Tela.EditNum15 = "1";
    remoto.Tela.Edit1 = QStringLiteral("7896000000026");
    EXPECT_THROW(remoto.AchaProd(), ErroBanco);
    for (int espera = 0; espera < 100 && v("select count(*) from pedido") == "0"; ++espera) {
        QThread::msleep(20);  // the server goes on with the round trip the register lost
    }
    EXPECT_EQ(v("select count(*) from pedido"), "1");
    EXPECT_EQ(v("select count(*) from pedidoitens"), "0");
    const QString aberta = v("select numped from pedido");
    remoto.AchaProd();  // the server is back: the item in the sale the lost reply opened
    EXPECT_EQ(remoto.Estado.NumPedAtual, aberta);
    EXPECT_EQ(v("select count(*) from pedidoitens where numped = " + aberta), "1");
    EXPECT_EQ(v("select count(*) from pedido"), "1");
    EXPECT_EQ(v("select count(*) from vendacaixa where numped = " + aberta), "1");
    EXPECT_EQ(v("select maquina from vendacaixa where numped = " + aberta), remoto.Maquina);
}

// The usual opening (the menu's "Abrir Cupom") whose COMMIT was done and its reply lost: the next
// opening takes the sale the first one opened, by its key, and opens no second one.
TEST_F(ComProdutos, AnOpeningWhoseCommitReplyIsLostIsTakenByTheNext) {
    caixa.Sessao.CodCaixa = QStringLiteral("3");
    banco.CortaRespostaDoProximoCommit();
    EXPECT_THROW(caixa.AbrirCupom1Click(), ErroBanco);
    EXPECT_FALSE(caixa.Estado.CupomAberto);
    ASSERT_EQ(v("select count(*) from pedido"), "1");
    caixa.AbrirCupom1Click();
    EXPECT_TRUE(caixa.Estado.CupomAberto);
    EXPECT_EQ(caixa.Estado.NumPedAtual, v("select numped from pedido"));
    EXPECT_EQ(v("select count(*) from pedido"), "1");
    EXPECT_EQ(v("select concat_ws('|', codfilial, codcaixa) from vendacaixa"), "1|3");
    EXPECT_EQ(v("select maquina from vendacaixa"), caixa.Maquina)
        << "the sale is not known as this machine's: its drawer's session would not count it";
}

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
        caixa.Sessao.CodFilial = QStringLiteral("1");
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
              "0,25");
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
    LigaPeloRele(pelaRede, banco, rele);
    DialogosRoteirizados dialogos;
    Caixa caixa(pelaRede, dialogos);
    caixa.Sessao.CodFilial = QStringLiteral("1");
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
