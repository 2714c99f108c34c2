/*
 * Tests VerificaCarga, which compares a store's database with what each register reported it sold.
 * Every case starts from the same sound store in kLoja and the matching reports from caixas(). The
 * first test expects no failure on that pair. The second breaks one thing per case, either by SQL
 * on the database or by editing the reports, and expects the failure text naming it.
 */
#include "../../bench/verificacao_carga.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

// Two registers: the first closed sale 1 (2 of product 1, 1 of product 2, 30,00 received), the
// second closed sale 2 (1 of product 2) and cancelled sale 3. Stock started at 100.
constexpr double kEstoque = 100;
// Stock closes here: product 1 is 100 minus 2 from sale 1, so 98, and product 2 is 100 minus 1 in
// each of sales 1 and 2, so 98. Sale 1's receivables 20 + 10 equal its net of 30, and sale 3 has
// no items and a null Estatistica.
const char* const kLoja =
    "insert into cadprod (codprod, descricao, qtestoque) values (1, 'A', 98), (2, 'B', 98);\n"
    "insert into pedido (numped, vlliquido, Estatistica) values (1, 30, 'S'), (2, 10, 'S'), "
    "(3, 0, null);\n"
    "insert into pedidoitens (numped, codprod, qt) values (1, 1, 2), (1, 2, 1), (2, 2, 1);\n"
    "insert into contasreceber (numped, vlliq) values (1, 20), (1, 10), (2, 10);\n";

// encerradas maps a sale number to its (product, quantity) pairs, and canceladas lists the
// cancelled numbers.
std::vector<VendasDeUmCaixa> caixas() {
    VendasDeUmCaixa primeiro, segundo;
    primeiro.encerradas[1] = {{1, 2.0}, {2, 1.0}};
    segundo.encerradas[2] = {{2, 1.0}};
    segundo.canceladas << 3;
    return {primeiro, segundo};
}

TEST(VerificaCarga, ASoundLoadPasses) {
    BancoTeste banco;
    banco.ExecutaScript(kLoja);
    const VerificacaoCarga v = VerificaCarga(banco.conexao(), caixas(), kEstoque);
    // The joined failures are printed only if the expectation fails.
    EXPECT_TRUE(v.falhas.isEmpty()) << v.falhas.join("; ").toStdString();
    EXPECT_EQ(v.vendas, 2);
    EXPECT_EQ(v.numeros, 2);
    EXPECT_EQ(v.derivaEstoque, 0);
}

// Each fault of a load, made in the database or in what the registers reported, and the
// failure that names it.
TEST(VerificaCarga, EachFaultIsReported) {
    // relato, when set, edits the reports, and falha is text that must appear among the joined
    // failures.
    struct Caso {
        const char* falta;
        const char* sql;  // applied to the sound database
        std::function<void(std::vector<VendasDeUmCaixa>&)> relato;
        const char* falha;
    };
    // Cases that change items also set stock so that it still closes, leaving only the intended
    // failure: a duplicated 2 of product 1 gives 100 - 4 = 96.
    const std::vector<Caso> casos = {
        {"lost item",
         "delete from pedidoitens where numped=2;\n"
         "update cadprod set qtestoque=99 where codprod=2;\n",
         nullptr, "venda 2: itens diferem"},
        {"duplicated item",
         "insert into pedidoitens (numped, codprod, qt) values (1, 1, 2);\n"
         "update cadprod set qtestoque=96 where codprod=1;\n",
         nullptr, "venda 1: itens diferem"},
        {"stock drift", "update cadprod set qtestoque=97 where codprod=1;\n", nullptr,
         "1 produtos com estoque que não fecha"},
        {"receivables short", "delete from contasreceber where vlliq=20;\n", nullptr,
         "venda 1: recebíveis diferentes"},
        {"sale left open", "update pedido set Estatistica=null where numped=2;\n", nullptr,
         "venda 2: recebíveis diferentes"},
        {"cancelled sale with items",
         "insert into pedidoitens (numped, codprod, qt) values (3, 1, 1);\n"
         "update cadprod set qtestoque=97 where codprod=1;\n",
         nullptr, "venda cancelada 3 ainda tem itens"},
        {"one number on two registers", "",
         [](std::vector<VendasDeUmCaixa>& c) { c[1].encerradas[1] = c[0].encerradas[1]; },
         "venda 1 em dois caixas"},
        {"a closed sale no register reported", "",
         [](std::vector<VendasDeUmCaixa>& c) { c[1].encerradas.remove(2); },
         "2 vendas encerradas no banco, 1 nos caixas"},
    };
    for (const Caso& caso : casos) {
        BancoTeste banco;
        banco.ExecutaScript(kLoja);
        // An empty sql means only the reports are changed.
        if (*caso.sql) {
            banco.ExecutaScript(caso.sql);
        }
        std::vector<VendasDeUmCaixa> relatado = caixas();
        if (caso.relato) {
            caso.relato(relatado);
        }
        const VerificacaoCarga v = VerificaCarga(banco.conexao(), relatado, kEstoque);
        // contains rather than equality, since one fault may produce other failures beside the
        // named one.
        EXPECT_TRUE(v.falhas.join("; ").contains(QString::fromUtf8(caso.falha)))
            << caso.falta << ": " << v.falhas.join("; ").toStdString();
    }
}

}  // namespace
