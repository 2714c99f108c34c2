/*
 * Drives the register's scan path, AchaProd, against a test database and checks what it writes and
 * what it shows. Covered are how a typed code becomes a product, how items, stock, totals and
 * screen labels change, how items and whole sales are cancelled, how the product search filters
 * and pages, and how a scan behaves under cut connections, lost replies, deadlocks and a second
 * register. The VendaTest fixture seeds a catalogue at branch 1 and replaces the search window
 * with a counter. Each scan goes through vende, which fills the quantity and code fields before
 * calling AchaProd, and results are read back through v and the screen state. Dialogs are
 * scripted, so answers are queued before a call and shown messages are checked after it.
 */
#include "selling/caixa.h"
#include "selling/consulta_produtos.h"
#include "selling/in_store.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "valores/formato_numero.h"

#include <gtest/gtest.h>
#include <QSet>
#include <thread>
#include <utility>

namespace {

// Builds a scale label: "2", the product code, then the total in cents left-padded to seven
// digits, then the check digit of those characters. For etiqueta("1001", "634") the base is
// "210010000634" and the digit makes 13 characters; that length holds only for four-character
// codes.
QString etiqueta(const QString& codigo, const QString& totalCentavos) {
    const QString base = "2" + codigo + totalCentavos.rightJustified(7, u'0');
    return base + QString::number(TInStore::DigitoEan13(base));
}

// A small catalogue and a register logged in at branch 1.
class VendaTest : public testing::Test {
protected:
    // Rows chosen for the cases below: product 21's ean13 'ABCD' equals product 20's reference, 30
    // has no barcode, 123 is deleted, 124 is out of line, 1001 and 1002 are sold by the kilo with
    // 1002 at price 0, and 32's ean13 has only 12 digits. Product 10 gets a second barcode in
    // codbarras, and product 2 gets tiers from 6 and 12 units.
    void SetUp() override {
        banco.CriaFilialComConsumidor(
            "insert into cadprod (codprod, descricao, und, punit, ean13, referencia, qtestoque, "
            "quota,"
            " Excluido, foradelinha) values\n"
            " (1, 'ARROZ 5KG', 'UN', 27.9, '7891234567895', 'ARZ5', 100, 100, 'N', 'N'),\n"
            " (2, 'REFRIGERANTE 2L', 'UN', 9.99, '7896000000026', 'REF2L', 100, 100, 'N', 'N'),\n"
            " (10, 'LEITE 1L', 'UN', 5.49, '7896000000101', 'LT1', 100, 100, 'N', 'N'),\n"
            " (20, 'CAFE 500G', 'UN', 18.49, 'XYZ9', 'ABCD', 100, 100, 'N', 'N'),\n"
            " (21, 'CHA 10UN', 'UN', 7.5, 'ABCD', 'CH10', 100, 100, 'N', 'N'),\n"
            " (30, 'SEM CODIGO DE BARRAS', 'UN', 3.2, NULL, 'SCB', 100, 100, 'N', 'N'),\n"
            " (31, 'PANELA 4,5L', 'UN', 1234.5, '7896000000316', 'PN45', 10, 10, 'N', 'N'),\n"
            " (123, 'PRODUTO EXCLUIDO', 'UN', 4.0, '7896000001238', 'EXC', 10, 10, 'S', 'N'),\n"
            " (124, 'FORA DE LINHA', 'UN', 4.0, '7896000001245', 'FDL', 10, 10, 'N', 'S'),\n"
            " (1001, 'PAO FRANCES KG', 'KG', 16.9, NULL, 'PAO', 50, 50, 'N', 'N'),\n"
            " (1002, 'BRINDE KG', 'KG', 0, NULL, 'BRI', 50, 50, 'N', 'N'),\n"
            " (32, 'SEM DIGITO', 'UN', 1.5, '789600000032', 'SD', 10, 10, 'N', 'N');\n"
            "insert into codbarras (codprod, codbarras) values (10, '7890000000017');\n"
            "insert into PrecoQtde (codprod, qtde, preco) values (2, 6, 8.99), (2, 12, 8.49);\n");
        // Points the parameters query at branch 1's row of cadparametos; tests that set CodProdNFe
        // change that same row.
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        // A code that resolves to no product opens the search window, so a rise in pesquisas is
        // how a miss is detected.
        caixa.MostraConsultaProdutos = [this] { ++pesquisas; };
    }
    // Types a code (and optionally a quantity) and presses Enter.
    void vende(const QString& codigo, const QString& quantidade = "1") {
        // The quantity is written on every call, so one scan's quantity never carries into the
        // next.
        caixa.Tela.EditNum15 = quantidade;
        caixa.Tela.Edit1 = codigo;
        caixa.AchaProd();
    }
    // Returns the first value as text; plain numeric columns come back with a decimal comma
    // ("1234,5") but concat results keep the server's dot ("0.94"), which is why expectations
    // differ in form.
    QString v(const QString& sql) { return banco.Valor(sql); }
    // The row with the highest coditem, taken as the item just added.
    QString produtoDoUltimoItem() {
        return v("select codprod from pedidoitens order by coditem desc limit 1");
    }

    // banco must be declared before caixa: members are built in declaration order, and caixa is
    // built from banco's connection.
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
    int pesquisas = 0;
};

// Product 5 exists, so a lookup that dropped the letters of "ARZ5" would sell it instead of
// product 1.
TEST_F(VendaTest, TheChainOfTries) {
    banco.ExecutaScript(  // product 5: "ARZ5" is still the rice's reference
        "insert into cadprod (codprod, descricao, und, punit, qtestoque, quota) values (5, "
        "'LEITE', 'UN', 5.49, 10, 10);\n");
    const std::pair<const char*, const char*> casos[] = {
        {"7891234567895", "1"},    // a: ean13
        {"7890000000017", "10"},   // a: a further barcode
        {"  7891234567895", "1"},  // a: trimmed
        {"1", "1"},                // b: the code
        {"7896000000323", "32"},   // f: stored without its check digit
        {"7896000001245", "124"},  // b: a discontinued product by its barcode (any status)
        {"ARZ5", "1"},             // e: the reference
        {"ABCD", "20"},            // no digits: e, the reference (not product 21's ean13)
    };
    // Each case must sell without opening the search, and the item's product shows which try
    // matched.
    for (const auto& [codigo, produto] : casos) {
        const int antes = pesquisas;
        vende(codigo);
        EXPECT_EQ(pesquisas, antes) << codigo;
        EXPECT_EQ(produtoDoUltimoItem(), produto) << codigo;
    }
    // None of the eight scans may have shown any dialog.
    EXPECT_TRUE(dialogos.Exibidos().isEmpty()) << dialogos.Mensagens().join("|").toStdString();
}

TEST_F(VendaTest, ActiveFiltersAndMisses) {
    // A deleted product is never sold, by its code either; a text with letters or a comma is
    // never an internal code (products 5 and 369 exist).
    banco.ExecutaScript(
        "insert into cadprod (codprod, descricao, und, punit, qtestoque, quota) values (5, "
        "'LEITE', 'UN', 5.49, 10, 10), (369, 'SABAO', 'UN', 2, 10, 10);\n");
    // FDL and EXC are references of the out-of-line and deleted products, so reference lookups
    // skip both, while TheChainOfTries finds 124 by barcode. ARZ is only a prefix of a reference,
    // 123 is the deleted product's code, and "3,69" and "5ARZ" must not reach products 369 or 5.
    for (const char* codigo : {"FDL", "EXC", "ZZZZ", "ARZ", "123", "3,69", "5ARZ"}) {
        const int antes = pesquisas;
        vende(codigo);
        EXPECT_EQ(pesquisas, antes + 1) << codigo;  // nothing found: the search window
    }
    // Misses leave no sale behind: no item and no open receipt.
    EXPECT_EQ(v("select count(*) from pedidoitens"), "0");
    EXPECT_FALSE(caixa.Estado.CupomAberto);
}

// With CodProdNFe set to 'R', the reference try replaces the earlier ones, which changes the
// results for the same three codes.
TEST_F(VendaTest, ReferenceSettingReplacesEarlierTries) {
    banco.ExecutaScript("update cadparametos set CodProdNFe='R';\n");
    vende("ABCD");  // product 21's ean13, but product 20's reference: try c wins
    EXPECT_EQ(produtoDoUltimoItem(), "20");
    const int antes = pesquisas;
    vende("7890000000017");  // only in codbarras: try c finds nothing and replaces try a
    EXPECT_EQ(pesquisas, antes + 1);
    vende("1");  // the code, through try c
    EXPECT_EQ(produtoDoUltimoItem(), "1");
}

// Quantity 5 is below the first tier and keeps 9,99; 10 reaches the 6-unit tier and 12 reaches the
// 12-unit tier; 0,5 is below every tier.
TEST_F(VendaTest, QuantityTiers) {
    const std::pair<const char*, const char*> casos[] = {
        {"5", "9.99"}, {"10", "8.99"}, {"12", "8.49"}, {"0,5", "9.99"}};
    for (const auto& [quantidade, preco] : casos) {
        vende("7896000000026", quantidade);
        // The expected price is written with a dot and turned into the comma form v returns for a
        // plain column.
        EXPECT_EQ(v("select punit from pedidoitens order by coditem desc limit 1"),
                  QString(preco).replace('.', ','))
            << quantidade;
    }
}

// The screen shows the price with a thousands separator, while the row stores 1234,5.
TEST_F(VendaTest, AddingWritesStockItemAndTotals) {
    vende("31");  // 1.234,50 on screen
    EXPECT_EQ(caixa.Tela.lblUnitario, "1.234,50");
    EXPECT_EQ(v("select punit from pedidoitens"), "1234,5");
    vende("1001", "0,5");
    EXPECT_EQ(v("select qt from pedidoitens where codprod=1001"), "0,5");
    // 0,5 kg at 16,90 gives 8,45, and the stock and quota of 50 both drop to 49,5.
    EXPECT_EQ(v("select vlliq from pedidoitens where codprod=1001"), "8,45");
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=1001"),
              "49.5/49.5");
    // The bread is the second line of the sale, so its numitem is 2.
    EXPECT_EQ(v("select concat(numitem, ',', codfunc, ',', estatistica, ',', codcli) "
                "from pedidoitens where codprod=1001"),
              "2,0,S,1");
    EXPECT_EQ(v("select vltotal = vlliquido from pedido"), "1");
    // 1234,50 + 8,45 = 1242,95, and the gross and net totals match.
    EXPECT_EQ(v("select vltotal from pedido"), "1242,95");
    EXPECT_EQ(caixa.Tela.lblTotal, "1.242,95");
    EXPECT_EQ(caixa.Tela.lblQtItens, "Total de Itens: 02");
    EXPECT_EQ(caixa.Tela.Edit1, "");
    EXPECT_EQ(caixa.Tela.EditNum15, "1");
    // After a scan both entry fields are reset, and the subtotal label shows only the last item's
    // amount.
    EXPECT_EQ(caixa.Tela.lblSubTotal, "8,45");

    // Item numbers are not reused: after the last item is cancelled, the next scan gets 3, not 2.
    caixa.CancelarltimoItem1Click();
    vende("1");
    EXPECT_EQ(v("select numitem from pedidoitens where codprod=1"), "3");  // the counter rises
}

// Each item's amount is rounded to cents where it is computed, and the sale's total is the sum
// of its lines as stored: the screen, the rows and the back office's sums say the same number.
TEST_F(VendaTest, ItemsAndTotalsAreStoredInCents) {
    banco.ExecutaScript(
        "insert into cadprod (codprod, descricao, und, punit, qtestoque, quota) values (40, "
        "'QUEIJO KG', 'KG', 6.98, 10, 10), (41, 'AZEITONA KG', 'KG', 33.33, 10, 10);\n");
    // Each line is 0,135 × 6,98 = 0,9423, stored as 0,94; three lines total 2,82, whereas summing
    // unrounded amounts would give 2,8269 and show 2,83.
    for (int i = 0; i < 3; ++i) {
        vende("40", "0,135");  // 0,9423
        EXPECT_EQ(caixa.Tela.lblSubTotal, "0,94");
    }
    EXPECT_EQ(v("select group_concat(concat(vlliq) separator ' ') from pedidoitens"),
              "0.94 0.94 0.94");
    EXPECT_EQ(v("select concat(vltotal, ' ', vlliquido) from pedido"), "2.82 2.82");
    EXPECT_EQ(caixa.Tela.lblTotal, "2,82");
    // 2,82 + 83,33 = 86,15, so the total is the sum of the rounded lines.
    vende("41", "2,5");  // 83,325: the half cent goes up, as the screen always showed it
    EXPECT_EQ(caixa.Tela.lblSubTotal, "83,33");
    EXPECT_EQ(v("select concat(vltotal) from pedido"), "86.15");
    EXPECT_EQ(caixa.Tela.lblTotal, "86,15");
}

TEST_F(VendaTest, AddingRefusals) {
    // A zero quantity writes nothing and resets the quantity field to 1.
    vende("7896000000026", "0");
    EXPECT_EQ(caixa.Tela.EditNum15, "1");
    EXPECT_EQ(v("select count(*) from pedidoitens"), "0");
    // InserirItens is called directly here, without AchaProd, so each refusal comes from its own
    // checks: code "0" means no product, and a zero unit price is refused.
    caixa.Tela.Edit1 = "0";
    caixa.InserirItens();
    EXPECT_EQ(dialogos.Mensagens().last(), "Não há item selecionado");
    caixa.Tela.Edit1 = "1";
    caixa.Tela.lblUnitario = "0,00";
    caixa.InserirItens();
    EXPECT_EQ(dialogos.Mensagens().last(), "Produto sem preço de venda");
}

TEST_F(VendaTest, ScaleLabels) {
    vende(etiqueta("1001", "634"));  // 6,34 of bread at 16,90 a kilo
    EXPECT_EQ(produtoDoUltimoItem(), "1001");
    // The quantity is the label's total divided by the kilo price, compared in FloatToStr's
    // format.
    EXPECT_EQ(v("select qt from pedidoitens"), FloatToStr(6.34 / 16.9));
    EXPECT_TRUE(dialogos.Exibidos().isEmpty());

    QString ruim = etiqueta("1001", "634");
    // Character 12 is the check digit; adding one modulo 10 always gives a different digit.
    ruim[12] = QChar('0' + (ruim[12].digitValue() + 1) % 10);
    vende(ruim);
    EXPECT_EQ(dialogos.Mensagens().last(), "Digito verificador do código EAN13 inválido!");
    // Product 1002 costs 0, so dividing the label total by its price is refused.
    vende(etiqueta("1002", "500"));  // no price: the quantity cannot be computed
    EXPECT_TRUE(dialogos.Mensagens().last().contains("sem preço"))
        << dialogos.Mensagens().last().toStdString();
    vende(etiqueta("9999", "500"));
    EXPECT_TRUE(dialogos.Mensagens().last().contains("não encontrado"));
    // After the failed labels the code field is empty and only the first label's item was written.
    EXPECT_EQ(caixa.Tela.Edit1, "");
    EXPECT_EQ(v("select count(*) from pedidoitens"), "1");
}

TEST_F(VendaTest, TypedPrice) {
    // "price=code" sells the code at the typed price: 12,50 × 2 = 25.
    vende("12,50=1", "2");
    EXPECT_TRUE(caixa.Estado.CupomAberto);
    EXPECT_EQ(v("select concat(punit, '*', qt, '=', vlliq) from pedidoitens"), "12.5*2=25");
    // 999 does not exist, 123 is deleted, and "1A" is not a code, so each one is refused.
    for (const char* codigo : {"12,50=999", "12,50=123", "12,50=1A"}) {  // 123 is deleted
        vende(codigo);
        EXPECT_EQ(dialogos.Mensagens().last(), "Produto não encontrado") << codigo;
        EXPECT_EQ(caixa.Tela.Edit1, "") << codigo;  // the next Enter opens no search on it
    }
    // The price form also takes a barcode, and the item joins the open sale instead of starting a
    // second one.
    vende("1,00=7891234567895");  // by barcode, on the open sale
    EXPECT_EQ(v("select count(*) from pedido"), "1");
    EXPECT_EQ(v("select count(*) from pedidoitens"), "2");
}

TEST_F(VendaTest, EmptyEntryOpensTheSearch) {
    QString visto;
    // The scripted window records what the code field held when it opened, then searches and picks
    // the first row.
    caixa.MostraConsultaProdutos = [&] {
        visto = caixa.Tela.Edit1;
        ConsultaProdutos consulta(caixa);
        consulta.Edit1Change("SEM CODIGO");
        ASSERT_TRUE(consulta.Escolhe(0));
    };
    vende("");
    EXPECT_EQ(visto, "0");
    // Product 30 has no barcode, so it is sold by its internal code.
    EXPECT_EQ(produtoDoUltimoItem(), "30");  // no barcode: sold by its code

    // Closing the window without choosing sells nothing.
    caixa.MostraConsultaProdutos = [&] { ConsultaProdutos(caixa).btnSairClick(); };
    vende("");
    EXPECT_EQ(v("select count(*) from pedidoitens"), "1");
}

TEST_F(VendaTest, CancellingItems) {
    vende("1");
    vende("2");
    vende("10", "3");
    // Cancelling an item prompts for its number: "002" is not located and "abc" is not a number;
    // the Cancel answer and both refusals leave the sale unchanged.
    dialogos.RespondeEntrada("002");
    caixa.CancelaItem1Click();
    EXPECT_EQ(dialogos.Mensagens().last(), "Item não localizado");
    dialogos.RespondeEntrada("abc");
    caixa.CancelaItem1Click();
    EXPECT_EQ(dialogos.Mensagens().last(), "Número inválido");
    dialogos.RespondeEntrada(std::nullopt);  // Cancel
    caixa.CancelaItem1Click();
    dialogos.RespondeEntrada("1");
    caixa.CancelaItem1Click();
    EXPECT_EQ(v("select group_concat(codprod order by coditem) from pedidoitens"), "2,10");
    // Cancelling rice's one unit brings qtestoque back to 100 but leaves quota at 99; the same
    // holds for the three milks below.
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=1"), "100/99");
    QStringList linhas;
    for (const auto& l : caixa.Itens.Indice()) {
        linhas << l.linha;
    }
    // The remaining items are renumbered 1 and 2 on the screen's index.
    EXPECT_EQ(linhas, QStringList({"1", "2"}));
    // 9,99 + 3 × 5,49 = 26,46 once the rice is gone.
    EXPECT_EQ(v("select vltotal from pedido"), "26,46");

    caixa.CancelarltimoItem1Click();
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=10"), "100/97");
    EXPECT_EQ(caixa.Tela.lblProd, v("select descricao from cadprod where codprod=2"))
        << "the last item's panel shows the item now last";
    // Removing the last remaining item zeroes the totals and labels but keeps the receipt open.
    caixa.CancelarltimoItem1Click();
    EXPECT_EQ(v("select concat(vltotal, '/', vlliquido) from pedido"), "0/0");
    EXPECT_EQ(caixa.Tela.lblProd + "|" + caixa.Tela.lblSubTotal, " |0,00");
    EXPECT_EQ(caixa.Tela.lblQtItens, "Total de Itens: 00");
    EXPECT_TRUE(caixa.Estado.CupomAberto);
    // With no items left, cancelling the last item only shows a message.
    caixa.CancelarltimoItem1Click();
    EXPECT_EQ(dialogos.Mensagens().last(), "Não há item lançado");
}

TEST_F(VendaTest, CancellingTheSale) {
    // Without an open sale, neither cancel action does anything but refuse.
    caixa.CancelarCupom1Click();
    EXPECT_EQ(dialogos.Mensagens().last(), "É Necessário Iniciar uma Venda para Cancelar o Cupom");
    caixa.CancelaItem1Click();
    EXPECT_EQ(dialogos.Mensagens().last(), "É Necessário Iniciar uma Venda para Cancelar Itens");
    vende("1001", "0,375");
    vende("1", "2");
    const QString numero = caixa.Estado.NumPedAtual;
    // Answering no keeps both items and the receipt number on screen.
    dialogos.RespondeNao();
    caixa.CancelarCupom1Click();
    EXPECT_EQ(v("select count(*) from pedidoitens"), "2");
    EXPECT_EQ(caixa.Tela.lblCOO, numero);
    dialogos.RespondeSim();
    caixa.CancelarCupom1Click();
    EXPECT_EQ(dialogos.Mensagens().last(), "Venda cancelada com sucesso");
    EXPECT_EQ(v("select count(*) from pedido"), "0");
    EXPECT_EQ(v("select count(*) from pedidoitens"), "0");
    // Cancelling the whole sale restores both stock and quota for every product, unlike cancelling
    // one item, and deletes the sale and its rows.
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=1001"), "50/50");
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=1"), "100/100");
    // The receipt label shows the number padded to ten digits, and the screen returns to the idle
    // state.
    EXPECT_EQ(caixa.Tela.lblCOO, numero.rightJustified(10, u'0'));
    EXPECT_EQ(caixa.Tela.lblQtItens, "Total de Itens: ");
    EXPECT_FALSE(caixa.Estado.CupomAberto);
    EXPECT_EQ(caixa.Tela.lblMensagem, "CAIXA LIVRE");
    EXPECT_EQ(caixa.Tela.lblProd, " ");
}

TEST_F(VendaTest, SearchWindowLogic) {
    // These rows have no und, and each one tests one search rule: literal % and _, a zero price,
    // and references of different lengths.
    banco.ExecutaScript(
        "insert into cadprod (codprod, descricao, punit, ean13, referencia) values\n"
        " (40, 'AGUA 100% MINERAL', 2, '7896000000408', 'AGM'),\n"
        " (41, 'AGUA_TONICA', 0, NULL, 'ATON'),\n"
        " (42, 'AGUAXTONICA', 3, NULL, 'AX'),\n"
        " (43, 'SUCO', 4, NULL, 'ABCDE');\n");
    ConsultaProdutos consulta(caixa);
    consulta.Edit1Change("AGUA");
    // "AGUA" matches products 40, 41 and 42.
    EXPECT_EQ(consulta.Resultado().RecordCount(), 3);
    consulta.Edit1Change("100%");
    EXPECT_EQ(consulta.Resultado().RecordCount(), 1);
    // Only AGUA_TONICA matches, and its zero price makes Escolhe refuse it.
    consulta.Edit1Change("A_T");  // "_" is no wildcard
    EXPECT_EQ(consulta.Resultado().RecordCount(), 1);
    EXPECT_EQ(consulta.Resultado().FieldByName("codprod").AsString(), "41");
    EXPECT_FALSE(consulta.Escolhe(0));
    EXPECT_EQ(dialogos.Mensagens().last(), "Produto sem preço de venda");
    // Quote-bearing text is matched as plain text and finds nothing.
    consulta.Edit1Change("' OR 1=1 --");
    EXPECT_EQ(consulta.Resultado().RecordCount(), 0);

    consulta.Edit1Change("SUCO");
    ASSERT_TRUE(consulta.Escolhe(0));
    // The chosen product is kept in qryProdutoEscolhido even when there is no code to put in the
    // entry field.
    EXPECT_EQ(caixa.Tela.Edit1, "");  // no barcode
    EXPECT_EQ(caixa.qryProdutoEscolhido.FieldByName("codprod").AsString(), "43");
    banco.ExecutaScript("update cadparametos set CodProdNFe='R';\n");
    ASSERT_TRUE(consulta.Escolhe(0));
    EXPECT_EQ(caixa.Tela.Edit1, "ABCDE");  // a reference longer than 3 characters
    consulta.Edit1Change("MINERAL");
    ASSERT_TRUE(consulta.Escolhe(0));
    EXPECT_EQ(caixa.Tela.Edit1, "7896000000408");  // AGM is too short
    consulta.btnSairClick();
    // Closing the window clears PesquisaConfirmada even after earlier choices.
    EXPECT_FALSE(caixa.Estado.PesquisaConfirmada);
}

// The connection dies after the stock update, before the item: the server rolled the whole
// transaction back with it, so it runs once more on a new connection, and writes once.
TEST_F(VendaTest, ACutHalfWayRunsTheWholeTransactionAgainOnce) {
    vende("1");
    // The returned flag turns true once the connection is killed before the item insert.
    const auto cortada = banco.MataConexaoAntesDe("insert into pedidoitens");
    vende("2");
    // One cut is absorbed: no message, one row with numitem 2, stock lowered once.
    EXPECT_TRUE(*cortada);
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join("|").toStdString();
    EXPECT_EQ(v("select count(*) from pedidoitens"), "2");
    EXPECT_EQ(v("select numitem from pedidoitens where codprod=2"), "2");
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=2"), "99/99");
    EXPECT_EQ(caixa.Estado.ContadorItens, 2);

    // Cut twice in a row: the second time the error is the cashier's, nothing is half-written.
    int cortes = 0;
    banco.conexao().AoExecutar = [&](const QString& texto) {
        // Kills the first two inserts, so the retry dies too and the error reaches the caller;
        // cortes then stays at 2, so the scan at the end goes through.
        if (texto.startsWith("insert into pedidoitens") && cortes++ < 2) {
            banco.MataConexao();
        }
    };
    EXPECT_THROW(vende("2"), ErroBanco);
    banco.conexao().AoExecutar = nullptr;
    EXPECT_EQ(v("select count(*) from pedidoitens"), "2");
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=2"), "99/99");
    EXPECT_EQ(caixa.Estado.ContadorItens, 2);
    vende("2");  // the register goes on
    EXPECT_EQ(v("select count(*) from pedidoitens"), "3");
}

TEST_F(VendaTest, TwoRegistersSellTheSameProduct) {
    const int itensPorCaixa = 25;
    // Each thread opens its own connection, dialogs and Caixa, and fills only its own error list,
    // so the threads share nothing but the database.
    auto caixaVende = [this, itensPorCaixa](QStringList* erros) {
        Conexao conexao;
        ServidorTeste::Atual().Configura(conexao, banco.Nome());
        conexao.Connect();
        DialogosRoteirizados seus;
        Caixa outro(conexao, seus);
        outro.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        for (int i = 0; i < itensPorCaixa; ++i) {
            outro.Tela.EditNum15 = "2";
            outro.Tela.Edit1 = "7891234567895";
            try {
                outro.AchaProd();
            } catch (const std::exception& e) {
                *erros << QString::fromUtf8(e.what());
            }
        }
        *erros << seus.Mensagens();
    };
    QStringList errosA, errosB;
    std::thread a(caixaVende, &errosA), b(caixaVende, &errosB);
    a.join();
    b.join();
    EXPECT_TRUE(errosA.isEmpty() && errosB.isEmpty()) << (errosA + errosB).join("|").toStdString();
    // 2 registers × 25 scans × 2 units use all 100 units, so any lost or doubled stock update
    // would show here.
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=1"), "0/0");
    EXPECT_EQ(v("select count(*) from pedido"), "2");
    EXPECT_EQ(
        v("select group_concat(n) from (select count(*) n from pedidoitens group by numped) x"),
        "25,25");
    // Each sale's total must equal the sum of its own lines within 0,001.
    EXPECT_EQ(v("select count(*) from pedido, (select numped, sum(vlliq) s from pedidoitens "
                "group by numped) i where i.numped = pedido.numped and abs(pedido.vltotal - i.s) < "
                "0.001"),
              "2");
}

}  // namespace

namespace {

// The comma is the decimal separator, so "12.50" is not a price; 1E14 is above the price limit and
// 100000 above the quantity limit.
TEST_F(VendaTest, TypedPricesAndQuantitiesOutsideTheLimitsAreRefused) {
    struct Caso {
        const char* quantidade;
        const char* codigo;
        QString mensagem;
    } casos[] = {
        {"1", "12.50=1", "'12.50' não é um preço válido."},
        {"1", "1E14=1", "Preço fora do limite (até 9.999.999,99)."},
        {"100000", "1", "Quantidade fora do limite (de 0,0001 a 99.999)."},
    };
    for (const auto& c : casos) {
        // Messages are cleared per case, so the join holds only that case's message.
        dialogos.Limpa();
        vende(c.codigo, c.quantidade);
        EXPECT_EQ(dialogos.Mensagens().join("|"), c.mensagem) << c.codigo;
    }
    EXPECT_EQ(v("select count(*) from pedidoitens"), "0");
    vende("12,50=1");
    EXPECT_EQ(v("select punit from pedidoitens"), "12,5");

    dialogos.Limpa();
    // Edit1Asterisco checks a quantity typed before "*" against the same limit, so 1E308 is
    // refused and the quantity stays 1.
    caixa.Tela.Edit1 = "1E308";
    caixa.Edit1Asterisco();
    EXPECT_EQ(caixa.Tela.EditNum15, "1");
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Quantidade fora do limite (de 0,0001 a 99.999)."});
}

TEST_F(VendaTest, ACommitWhoseReplyWasLostIsNotWrittenTwice) {
    vende("1");
    bool uma = true;
    // Throws once, after the COMMIT has run, so the item is stored while the register sees a
    // failure; std::exchange turns the flag off on the first call.
    banco.conexao().AposConfirmar = [&uma] {
        if (std::exchange(uma, false)) {
            throw ErroBanco(QStringLiteral("Lost connection to server during query"));
        }
    };
    vende("2");  // the item was committed; the register sees a failure and checks
    banco.conexao().AposConfirmar = nullptr;
    // The register counts the item once and numbers the next one 3, and the stock drops only once.
    EXPECT_EQ(caixa.Estado.ContadorItens, 2);
    vende("10");
    EXPECT_EQ(v("select group_concat(numitem order by coditem) from pedidoitens"), "1,2,3");
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=2"), "99/99");
}

TEST_F(VendaTest, CancellingAnItemAlreadyGoneGivesNoStockBack) {
    vende("1");
    vende("2");
    // The row vanishes behind the register's back, so cancelling finds nothing to return, but the
    // screen list still drops the item.
    banco.ExecutaScript("delete from pedidoitens where codprod=2;\n");  // another attempt's work
    caixa.CancelarltimoItem1Click();
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=2"), "99/99");
    EXPECT_EQ(caixa.Itens.Itens().size(), 1u);
}

}  // namespace

namespace {

TEST_F(VendaTest, SearchWildcardsAreLiteralWhateverTheServersMode) {
    banco.ExecutaScript(
        "insert into cadprod (codprod, descricao, und, punit) values (60, 'SUCO 100% UVA', 'UN', "
        "5), (61, 'SUCO 1000 UVA', 'UN', 5), (62, 'SUCO_LIGHT', 'UN', 5);\n");
    // Runs with and without NO_BACKSLASH_ESCAPES, since that mode changes how a backslash before %
    // or _ is read.
    for (const char* modo : {"", ",NO_BACKSLASH_ESCAPES"}) {
        banco.ExecutaScript(QString("set session sql_mode=concat(@@sql_mode, '%1');\n").arg(modo));
        ConsultaProdutos consulta(caixa);
        // As wildcards, "100%" would also match 'SUCO 1000 UVA' and "SUCO_" all three rows; only
        // literal matching gives one row each.
        consulta.Edit1Change("100%");
        EXPECT_EQ(consulta.Resultado().RecordCount(), 1) << modo;
        consulta.Edit1Change("SUCO_");
        EXPECT_EQ(consulta.Resultado().RecordCount(), 1) << modo;
    }
}

}  // namespace

namespace {

TEST_F(VendaTest, TheSearchComesAPageAtATimeInTheSameOrder) {
    // 450 products with only 150 distinct descriptions, three each, so paging must keep a fixed
    // order even among equal descriptions.
    banco.ExecutaScript(
        "insert into cadprod (codprod, descricao, und, punit) select 5000 + seq, "
        "concat('GERADO ', lpad(seq mod 150, 3, '0')), 'UN', 1 from seq_1_to_450;\n");
    ConsultaProdutos consulta(caixa);
    consulta.Edit1Change("GERADO");
    EXPECT_EQ(consulta.Linhas().size(), size_t(ConsultaProdutos::TamanhoPagina));
    EXPECT_TRUE(consulta.TemMais());
    // Loads pages until CarregaMais reports none are left; the set then proves no row repeats and
    // none is skipped.
    while (consulta.CarregaMais()) {
    }
    ASSERT_EQ(consulta.Linhas().size(), 450u);
    QSet<QString> vistos;
    for (size_t i = 0; i < consulta.Linhas().size(); ++i) {
        vistos.insert(consulta.Linhas()[i].codprod);
        if (i > 0) {
            EXPECT_LE(consulta.Linhas()[i - 1].descricao, consulta.Linhas()[i].descricao);
        }
    }
    EXPECT_EQ(vistos.size(), 450);  // no product twice, none left out
    EXPECT_FALSE(consulta.TemMais());
}

}  // namespace

namespace {

// A write conflict reported as a deadlock (what a Galera cluster answers at COMMIT) runs the
// whole transaction again: the item is written once, the stock lowered once.
TEST_F(VendaTest, ADeadlockRunsTheWholeTransactionAgain) {
    // The trigger fails each insert while @conflitos is above zero and lowers the count each time;
    // v reads it back as 0, so both failures were used up by this scan.
    banco.ExecutaScript(
        "create trigger conflito before insert on pedidoitens for each row begin if @conflitos > 0 "
        "then set @conflitos = @conflitos - 1; signal sqlstate '40001' set mysql_errno = 1213, "
        "message_text = 'Deadlock found'; end if; end;\n");
    vende("1");
    banco.ExecutaScript("set @conflitos = 2;\n");
    vende("2");
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join("|").toStdString();
    EXPECT_EQ(v("select group_concat(concat(codprod, ':', numitem) order by coditem) from "
                "pedidoitens"),
              "1:1,2:2");
    EXPECT_EQ(v("select concat(qtestoque, '/', quota) from cadprod where codprod=2"), "99/99");
    EXPECT_EQ(v("select @conflitos"), "0");

    // Ten failures outlast every retry: the error is thrown, nothing is written, and the item
    // counter is unchanged.
    banco.ExecutaScript("set @conflitos = 10;\n");  // more than the tries: the error is shown
    EXPECT_THROW(vende("10"), ErroBanco);
    EXPECT_EQ(v("select count(*) from pedidoitens"), "2");
    EXPECT_EQ(caixa.Estado.ContadorItens, 2);
}

}  // namespace
