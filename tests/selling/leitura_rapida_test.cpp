// A barcode scanned on an open sale goes in one round trip, the server writing the item from the
// product it finds. Whatever way a scan takes, the rows, the list and the totals are those the
// register's own rules give: the price shown, the amount in cents, the stock, the tier of the
// quantity; a product the server may not write on its own (a price beyond whole cents, one the
// scale weighs, none, no price) takes the usual way, and an unknown code writes nothing.
#include "data/dinheiro.h"
#include "data/formato_numero.h"
#include "selling/caixa.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>

namespace {

class LeituraRapida : public testing::Test {
protected:
    void SetUp() override {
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
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa.LePesoDaBalanca = [] { return Caixa::PesoDaBalanca{QStringLiteral("0,250"), {}}; };
        vende("7891234567895", "1");  // the sale is open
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

}  // namespace
