/*
 * Exercises Caixa's sale opening, item list, totals and quantity entry against a test database.
 * AbrirCupom1Click writes a pedido row and resets the screen labels. Soma reloads the sale's
 * pedidoitens into Itens and recomputes TotalCupom and the labels. Edit1Asterisco moves the code
 * field into the quantity field. Items here are inserted straight into pedidoitens, so Soma has to
 * run before the list and totals include them.
 */
#include "selling/caixa.h"
#include "servidor/query.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QTime>

namespace {

class CaixaTest : public testing::Test {
protected:
    void SetUp() override {
        // The branch's consumer customer is 7, which the opened sale takes as its codcli.
        banco.ExecutaScript(
            "insert into cadparametos (codfilial, CodCliConsumidor) values (1, 7);\n"
            "insert into cadprod (codprod, descricao, und, punit) values\n"
            " (1, 'ARROZ', 'UN', 27.9), (2, 'LEITE', 'UN', 5.49), (3, 'QUEIJO', 'KG', 49.9);\n");
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    }
    // Inserts an item for the current sale, with vlliq computed by the database as punit times qt.
    // The two-argument arg fills %3 with qt and %4 with punit.
    void item(int codprod, const char* qt, const char* punit) {
        banco.ExecutaScript(QString("insert into pedidoitens (numped, codprod, qt, punit, vlliq) "
                                    "values (%1, %2, %3, %4, %4*%3);\n")
                                .arg(caixa.Estado.NumPedAtual)
                                .arg(codprod)
                                .arg(qt, punit));
    }
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
};

TEST_F(CaixaTest, OpeningASaleWritesTheRowAndResetsTheScreen) {
    caixa.Estado.CodCliVenda = 5;  // a customer chosen before does not carry over
    caixa.Tela.lblTotal = "9,99";
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    caixa.AbrirCupom1Click();
    const QDateTime depois = QDateTime::currentDateTime().addSecs(1);

    EXPECT_TRUE(caixa.Estado.CupomAberto);
    EXPECT_EQ(caixa.Estado.CodCliVenda, 0);
    EXPECT_EQ(caixa.Estado.DescontoVenda, "0");
    const QString numPed = caixa.Estado.NumPedAtual;
    EXPECT_EQ(banco.Valor("select count(*) from pedido"), "1");
    EXPECT_EQ(banco.Valor("select numped from pedido"), numPed);
    EXPECT_EQ(banco.Valor("select codcli from pedido"), "7");
    const QDateTime gravado = QDateTime::fromString(
        banco.Valor("select concat(date_format(dtpedido, '%Y-%m-%d'), ' ', hrpedido) from pedido"),
        "yyyy-MM-dd HH:mm:ss");
    // hrpedido keeps whole seconds, so the lower bound is truncated to its second. Otherwise a
    // sale written in that same second could compare below it.
    EXPECT_TRUE(gravado >= antes.addMSecs(-antes.time().msec()) && gravado <= depois)
        << gravado.toString().toStdString();
    EXPECT_EQ(banco.Valor("select ifnull(Estatistica, 'nulo') from pedido"), "nulo");

    EXPECT_EQ(caixa.Tela.lblProd, "CAIXA LIVRE");
    EXPECT_EQ(caixa.Tela.lblUnitario, "0,00");
    EXPECT_EQ(caixa.Tela.lblSubTotal, "0,00");
    EXPECT_EQ(caixa.Tela.lblTotal, "0,00");
    EXPECT_EQ(caixa.Tela.lblDesconto, "DESCONTO: 0,00");
    EXPECT_EQ(caixa.Tela.lblMensagem, "VENDA");
    EXPECT_EQ(caixa.Tela.lblCOO, numPed);
    EXPECT_EQ(caixa.Tela.lblQtItens, "Total de Itens: 00");
    // The customer query is rebuilt for the branch's consumer customer, 7, not for the 5 set
    // before opening.
    EXPECT_EQ(caixa.qryCliente.SQL.join(""), "select * from cadcliente  where codcli=7");

    caixa.AbrirCupom1Click();  // not refused while a sale is open: a second sale
    EXPECT_EQ(banco.Valor("select count(*) from pedido"), "2");
    EXPECT_NE(caixa.Estado.NumPedAtual, numPed);
}

TEST_F(CaixaTest, ConsumerCustomerWithoutDigitsGivesZero) {
    banco.ExecutaScript("update cadparametos set CodCliConsumidor = NULL;\n");
    caixa.AbrirCupom1Click();
    EXPECT_EQ(banco.Valor("select codcli from pedido"), "0");
}

TEST_F(CaixaTest, ItemListNumbersTotalsAndCounts) {
    caixa.AbrirCupom1Click();
    item(1, "1", "27.9");
    item(2, "3", "5.49");
    item(3, "0.375", "49.9");
    // Soma picks up the three rows the fixture wrote directly into pedidoitens.
    caixa.Soma();
    const auto& itens = caixa.Itens.Itens();
    ASSERT_EQ(itens.size(), 3u);
    EXPECT_EQ(itens[0].descricao, "ARROZ");
    // Quantities are shown with a decimal comma, so 0.375 reads 0,375.
    EXPECT_EQ(itens[2].qt, "0,375");
    QStringList linhas;
    for (const auto& l : caixa.Itens.Indice()) {
        linhas << l.linha;
    }
    EXPECT_EQ(linhas, QStringList({"1", "2", "3"}));
    // 27,9 + 16,47 + 18,7125: each item to four decimals, shown with two.
    EXPECT_EQ(caixa.Estado.TotalCupom.Unidades(), 630825);
    EXPECT_EQ(caixa.Tela.lblTotal, "63,08");
    EXPECT_EQ(caixa.Tela.lblQtItens, "Total de Itens: 03");
    EXPECT_EQ(caixa.Itens.qryItensPedido().RecNo(), 3);  // the newest item is current

    banco.ExecutaScript(QString("delete from pedidoitens where coditem = %1;\n")
                            .arg(caixa.Itens.Indice()[1].coditem));
    caixa.Soma();
    linhas.clear();
    QStringList produtos;
    for (const auto& l : caixa.Itens.Indice()) {
        linhas << l.linha;
        produtos << l.codprod;
    }
    EXPECT_EQ(linhas, QStringList({"1", "2"}));
    EXPECT_EQ(produtos, QStringList({"1", "3"}));
    EXPECT_EQ(caixa.Tela.lblQtItens, "Total de Itens: 02");
    // Without LEITE the total is 27,9 + 18,7125 = 46,6125, shown as 46,61.
    EXPECT_EQ(caixa.Tela.lblTotal, "46,61");
}

TEST_F(CaixaTest, AsteriskTurnsTheCodeFieldIntoTheQuantity) {
    // A positive quantity with a decimal comma and up to four decimals is taken as typed. In every
    // other case here the quantity resets to 1, not to the 7 set before: a dot, zero, a negative,
    // text, an empty field or five decimals. The code field is cleared in each case.
    const std::pair<const char*, const char*> casos[] = {
        {"0,5", "0,5"}, {"3", "3"},  {"0,00001", "1"}, {"abc", "1"},         {"1.5", "1"},
        {"0", "1"},     {"-2", "1"}, {"", "1"},        {"0,0001", "0,0001"},
    };
    for (const auto& [codigo, quantidade] : casos) {
        caixa.Tela.EditNum15 = "7";
        caixa.Tela.Edit1 = codigo;
        caixa.Edit1Asterisco();
        EXPECT_EQ(caixa.Tela.EditNum15, quantidade) << codigo;
        EXPECT_EQ(caixa.Tela.Edit1, "") << codigo;
    }
}

}  // namespace
