/*
 * Tests the sale reprint window (Reimpressao), the receipt bytes ImpressaoVenda produces when
 * reprinting, and the period sales report (RelatorioVendas). All of them run against a test
 * database seeded by PeriodoTest. The fixture loads seven sales over three days with their tender
 * rows and one contingency record, then builds a Caixa over the same connection with scripted
 * dialogs. The printing tests point the printer at a file in a temporary folder, so each print
 * adds bytes that the test slices off by the sizes of the earlier output. The report tests compare
 * whole line lists, layout tags included, padded to a given paper width.
 */
#include "documents/impressao_venda.h"
#include "documents/impressora_venda.h"
#include "documents/reimpressao.h"
#include "documents/relatorio_vendas.h"
#include "posprinter/pos_printer.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "valores/formato_numero.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The day most tests query: sales 2 to 6 fall on it, sale 1 on the day before and sale 7 on the
// day after.
const QDate kDia(2026, 12, 10);

// Sales of three days: final, cancelled, open, zero; paid in cash, card, PIX and none.
class PeriodoTest : public testing::Test {
protected:
    void SetUp() override {
        // Estatistica 'S' marks a final sale and dtcancel a cancelled one. On kDia that makes sale
        // 2 final with a 5 discount (50 gross, 45 net), sale 3 final by PIX, sale 4 final but
        // cancelled, sale 5 not final, and sale 6 final with currency 0 and no tender rows. The
        // pedidoitens select gives every sale one item of product 1 at its gross total.
        banco.ExecutaScript(
            "insert into cadparametos (codfilial, CodCliConsumidor, OrdemDescricao) values (1, 1, "
            "'N');\n"
            "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR'), (2, 'MARIA');\n"
            "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D'), (2, "
            "'CARTAO', 'CC'), (4, 'PIX', 'PX');\n"
            "insert into cadprod (codprod, descricao, und, punit) values (1, 'ARROZ', 'UN', 10);\n"
            "insert into pedido (numped, dtpedido, hrpedido, codcli, codmoeda, vltotal, "
            "vldesconto, vlliquido, Estatistica, dtcancel) values\n"
            " (1, '2026-12-09', '09:00:00', 1, 1, 100, 0, 100, 'S', NULL),\n"
            " (2, '2026-12-10', '10:00:00', 2, 2, 50, 5, 45, 'S', NULL),\n"
            " (3, '2026-12-10', '11:00:00', 1, 4, 20, 0, 20, 'S', NULL),\n"
            " (4, '2026-12-10', '12:00:00', 1, 1, 30, 0, 30, 'S', '2026-12-11'),\n"
            " (5, '2026-12-10', '13:00:00', 1, 1, 40, 0, 40, NULL, NULL),\n"
            " (6, '2026-12-10', '14:00:00', 1, 0, 0, 0, 0, 'S', NULL),\n"
            " (7, '2026-12-11', '15:00:00', 2, 2, 12.5, 0, 12.5, 'S', NULL);\n"
            "insert into pedidoitens (numped, codprod, qt, punit, vlliq) select numped, 1, 1, "
            "vltotal, vltotal from pedido;\n"
            // their tenders: sale 2 half in cash, half by card (its currency says card)
            "insert into cadformapag (numped, codmoeda, parcela, valor) values (1, 1, 1, 100), "
            "(2, 1, 1, 15), (2, 2, 1, 15), (2, 2, 2, 15), (3, 4, 1, 20), (4, 1, 1, 30), (5, 1, 1, "
            "40), (7, 2, 1, 12.5);\n");
        // Runs between the two scripts: the base rows exist before the schema update, and the
        // contingency row goes in only after it.
        AtualizaEsquema(banco.conexao());  // as the register after connecting
        banco.ExecutaScript(               // sale 3 was sold in contingency on register 3
            "insert into entregacontingencia (diario, venda_local, numped, codcaixa, entregue_em, "
            "aberta_em, provisorio) values ('d', 12, 3, 3, '2026-12-11', '2026-12-10 10:59', "
            "'C3-12');\n");
        caixa.Sessao = {"CAIXA", "7", "3", "1"};
        // Reads the filial 1 row inserted above, whose consumer client is client 1.
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    }
    QString v(const QString& sql) { return banco.Valor(sql); }
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
};

// Collects numped from every row, first to last. The query is left at Eof, so a field read right
// afterwards comes from the last row, as the reprint test relies on.
QStringList numeros(Query& q) {
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) {
        r << q.FieldByName("numped").AsString();
    }
    return r;
}

// On kDia only sales 2 and 3 qualify: 4 is cancelled, 5 is not final and 6 has no tender. Sale 3
// (11:00) comes before sale 2 (10:00). Over all three days the list is 7, 3, 2, 1.
TEST_F(PeriodoTest, TheReprintListHoldsFinalUncancelledPaidSalesNewestFirst) {
    TPosPrinter impressora;
    QTemporaryDir pasta;
    // No LerINI call and no print here: only the list is queried.
    PainelImpressora painel(impressora, pasta.filePath("x.ini"), true);
    ImpressaoVenda impressao(caixa, painel);
    Reimpressao r(caixa, impressao);
    r.Pesquisa(kDia, kDia);
    EXPECT_EQ(numeros(r.qryLista), (QStringList{"3", "2"}));
    EXPECT_EQ(r.qryLista.FieldByName("provisorio").AsString(), "");  // sale 2, the last row
    r.qryLista.First();
    EXPECT_EQ(r.qryLista.FieldByName("provisorio").AsString(), "C3-12");
    r.Pesquisa(QDate(2026, 12, 9), QDate(2026, 12, 11));
    EXPECT_EQ(numeros(r.qryLista), (QStringList{"7", "3", "2", "1"}));
    r.Pesquisa(QDate(2026, 12, 11), QDate(2026, 12, 9));  // the end before the start
    EXPECT_TRUE(r.qryLista.IsEmpty());
    // A range with no sales leaves the list empty, so Pesquisa replaces the previous search's rows
    // rather than keeping them.
    r.Pesquisa(QDate(2020, 1, 1), QDate(2020, 1, 31));
    EXPECT_TRUE(r.qryLista.IsEmpty());
}

// Sale 2 is printed once as a normal receipt. The test then checks that the preview and each
// reprint button give that same receipt with the reprint mark spliced in, and that the register's
// current sale is left untouched.
TEST_F(PeriodoTest, AReprintIsTheFirstPrintMarkedAsSuchAndItsPreviewShowsIt) {
    QTemporaryDir pasta;
    const QString ini = pasta.filePath("pdv.ini");
    QFile f(ini);
    f.open(QIODevice::WriteOnly);
    // Porta=FILE: sends the printer's bytes to cupom.bin. ImprimirMapaDeSeparacao=1 turns on the
    // picking-list question, which the scripted dialogs answer.
    f.write("[PosPrinter]\r\nModelo=1\r\nPorta=FILE:" + pasta.filePath("cupom.bin").toUtf8() +
            "\r\n[Impressao]\r\nImprimirMapaDeSeparacao=1\r\n");
    f.close();
    TPosPrinter impressora;
    PainelImpressora painel(impressora, ini, true);
    painel.LerINI();
    ImpressaoVenda impressao(caixa, painel);
    // A fixed clock, so the timestamp on the first receipt and on every reprint is the same and
    // the bytes can be compared exactly.
    impressao.Cupom.Agora = [] { return QDateTime(kDia, QTime(18, 0)); };
    // Reads cupom.bin whole each time. Prints add to it, so the later checks take the tail past
    // the sizes already seen.
    auto arquivo = [&] {
        QFile saida(pasta.filePath("cupom.bin"));
        saida.open(QIODevice::ReadOnly);
        return saida.readAll();
    };

    caixa.Estado.NumPedAtual = "2";  // as the closing of sale 2 leaves it
    dialogos.RespondeNao();          // no picking list after the sale
    impressao.ImprimirCupomNoFiscal();
    const QByteArray primeira = arquivo();
    ASSERT_FALSE(primeira.isEmpty());

    // A reprint is the first print marked "REIMPRESSÃO" (centred, CP850) under its title.
    const qsizetype titulo = primeira.indexOf("IMPRESSO POR:");
    ASSERT_GT(titulo, 0);
    // The raw printer bytes of the mark, followed by a 48-dash rule and a newline. The whole mark
    // is inserted just before the "IMPRESSO POR:" text of the first print.
    const QByteArray marca = QByteArray::fromHex(
                                 "1b6101"
                                 "5245494d5052455353"
                                 "c7"
                                 "4f"
                                 "0a") +
                             QByteArray(48, '-') + '\n';
    const QByteArray reimpressa = primeira.left(titulo) + marca + primeira.mid(titulo);
    Reimpressao r(caixa, impressao);
    // BytesDoCupom builds sale 2's reprint without printing it. Comparing hex dumps shows a
    // mismatch byte by byte.
    EXPECT_EQ(r.BytesDoCupom(2).toHex(' '), reimpressa.toHex(' '));  // the preview's bytes
    EXPECT_EQ(caixa.Estado.NumPedAtual, "2");

    r.i1Click(2);  // receipt only
    // Exactly one reprinted receipt is added after the first print: no picking list and nothing
    // else.
    EXPECT_EQ(arquivo(), primeira + reimpressa);
    EXPECT_EQ(caixa.Tela.lblCOO, "2");
    EXPECT_EQ(caixa.Estado.NumPedAtual, "2");
    // After the reprint, the list query and the receipt's order query are not both left open.
    EXPECT_FALSE(r.qryLista.Active() && impressao.Cupom.qryPedido.Active());

    dialogos.RespondeSim();
    // The dialog answer is scripted before each button that may print a picking list.
    r.I2Click(2);  // picking list only
    const QByteArray mapa = arquivo().mid(primeira.size() + reimpressa.size());
    EXPECT_TRUE(mapa.contains("MAPA DE SEPARACAO"));
    EXPECT_TRUE(mapa.contains(marca)) << "the picking list printed again says so too";
    EXPECT_FALSE(mapa.contains("COMANDA"));

    dialogos.RespondeSim();
    r.DBGrid1DblClick(2);  // both
    // Everything after the three earlier slices. The combined button prints the reprinted receipt
    // first and the picking list after it.
    const QByteArray ambos = arquivo().mid(primeira.size() + reimpressa.size() + mapa.size());
    EXPECT_TRUE(ambos.startsWith(reimpressa));
    EXPECT_TRUE(ambos.mid(reimpressa.size()).contains("MAPA DE SEPARACAO"));

    // The next sale's receipt is no reprint.
    impressao.Cupom.Query_Pedido();
    EXPECT_FALSE(impressao.Cupom.Reimpressao);
}

// Sale 3 was sold in contingency as C3-12: its reprint says where it was issued and carries the
// number its first receipt printed, beside its real number.
TEST_F(PeriodoTest, AReprintOfASaleSoldInContingencyCarriesItsProvisionalNumber) {
    QTemporaryDir pasta;
    QFile ini(pasta.filePath("pdv.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[PosPrinter]\r\nModelo=1\r\nPorta=FILE:" + pasta.filePath("cupom.bin").toUtf8() +
              "\r\n");
    ini.close();
    TPosPrinter impressora;
    PainelImpressora painel(impressora, ini.fileName(), true);
    painel.LerINI();
    ImpressaoVenda impressao(caixa, painel);
    Reimpressao r(caixa, impressao);
    // Sale 3 has the entregacontingencia row from SetUp with provisorio C3-12. Its real number 3
    // is printed padded to four digits beside it.
    const QByteArray bytes = r.BytesDoCupom(3);
    const QByteArray linha = QByteArray(48, '-') + '\n';
    const QByteArray esperado = QByteArray::fromHex(
                                    // "EMITIDO EM CONTINGENCIA", centred, under a rule
                                    "1b6101"
                                    "454d495449444f20454d20434f4e54494e47454e434941"
                                    "0a") +
                                linha +
                                QByteArray::fromHex(
                                    // "PEDIDO: 0003 - C3-12 (PROVISORIO)", left
                                    "1b6100"
                                    "50454449444f3a2030303033202d2043332d3132"
                                    "202850524f5649534f52494f29"
                                    "0a");
    EXPECT_TRUE(bytes.contains(esperado)) << bytes.toHex(' ').toStdString();
    EXPECT_FALSE(r.BytesDoCupom(2).contains("CONTINGENCIA")) << "sale 2 was sold online";
}

TEST_F(PeriodoTest, TheReportListsDaysTotalsAndTheTenders) {
    RelatorioVendas r(banco.conexao());
    r.Pesquisa(kDia, kDia);
    // Final sales whatever their cancellation or amount.
    EXPECT_EQ(numeros(r.qryFaturamento), (QStringList{"2", "3", "4", "6"}));
    // 95 = 45 (sale 2 net) + 20 (sale 3) + 30 (the cancelled sale 4) + 0 (sale 6). Sale 5 is left
    // out.
    EXPECT_EQ(FormatFloat("##,##0.00", r.TotalPeriodo().ParaDouble()), "95,00");
    const RelatorioVendas::Cabecalho c{"CAIXA", QDateTime(kDia, QTime(18, 0)), "10/12/2026",
                                       "10/12/2026"};
    // At width 48 each sale line is padded with spaces so that date, number and amount fill
    // exactly 48 characters: 13 + 30 + 5 for sale 2, and 13 + 31 + 4 for sale 6. Dot leaders do
    // the same for totals, with the <N> tag not counted: 11 + 32 + 5.
    const QStringList detalhado = r.Detalhado(48, c);
    // The tender lines add up cadformapag rows, not each sale's currency. Cash 45 is sale 2's 15
    // plus sale 4's 30; card 30 is sale 2's two instalments of 15; PIX 20 is sale 3. The card line
    // reads CARTAO DE CREDITO although its currency row is named CARTAO.
    const QStringList esperado{
        "</zera>", "</fn></ce>", "</linha_simples>", "<N>RELACAO DE VENDAS - DETALHADO</N>",
        "</fn></ce>DATA IMPRESSAO: 10/12/2026 18:00:00", "</fn></ce>IMPRESSO POR: CAIXA",
        "</fn></ce>PERIODO: 10/12/2026 A 10/12/2026", "</linha_dupla>", "</fn></ce><N>PEDIDOS</N>",
        "</linha_dupla>", "10/12/2026  2" + QString(30, u' ') + "45,00",
        "10/12/2026  3 (C3-12)" + QString(22, u' ') + "20,00",  // its receipt's number
        "10/12/2026  4" + QString(30, u' ') + "30,00", "10/12/2026  6" + QString(31, u' ') + "0,00",
        "</linha_dupla>", "<N>TOTAL GERAL" + QString(32, u'.') + "95,00", "</linha_dupla>",
        // by the sales' tender rows, adding up to the total
        "DINHEIRO" + QString(35, u'.') + "45,00", "PIX" + QString(40, u'.') + "20,00",
        "CARTAO DE CREDITO" + QString(26, u'.') + "30,00", "</N></linha_dupla>", "</fn></ce>",
        "</fn></ce>", "</corte_total>"};
    EXPECT_EQ(detalhado, esperado);

    const QStringList sintetico = r.Sintetico(48, c);
    EXPECT_EQ(sintetico[3], "<N>RELACAO DE VENDAS - SINTÉTICO</N>");
    EXPECT_EQ(sintetico[7], "</linha_dupla>");
    EXPECT_EQ(sintetico[8], "<N>TOTAL GERAL" + QString(32, u'.') + "95,00");
    // The summary drops seven lines: the PEDIDOS heading, its rule, the four sale lines and the
    // rule after them. Its total therefore sits at index 8, where the detailed report has it at
    // 15.
    EXPECT_EQ(sintetico.size(), esperado.size() - 7);
}

// A manager sees a sale rung up and cancelled at the till: when, which, by whom, how much.
TEST_F(PeriodoTest, TheDetailedReportListsTheSalesCancelledAtTheTill) {
    banco.ExecutaScript(
        "insert into cadusuario (codusur, login, status) values (7, 'ANA', 'S');\n"
        "insert into vendacancelada (numped, tipo, qt, valor, momento, codusur, codcaixa, "
        "codfilial) values (8, 'V', 2, 91, '2026-12-10 16:05:00', 7, 3, 1), (8, 'S', 2, 91, "
        "'2026-12-10 16:05:00', 7, 3, 1), (9, 'I', 1, 5, '2026-12-10 16:10:00', 7, 3, 1), (10, "
        "'V', 1, 4.5, '2026-12-11 09:00:00', 7, 3, 1);\n");
    RelatorioVendas r(banco.conexao());
    r.Pesquisa(kDia, kDia);
    const RelatorioVendas::Cabecalho c{"CAIXA", QDateTime(kDia, QTime(18, 0)), "10/12/2026",
                                       "10/12/2026"};
    const QStringList detalhado = r.Detalhado(48, c);
    const qsizetype inicio = detalhado.indexOf("</fn></ce><N>VENDAS CANCELADAS</N>");
    ASSERT_GT(inicio, 0) << detalhado.join('\n').toStdString();
    // Of the four rows only sale 8's 'V' row gives a line. The 'S' and 'I' rows add none, and sale
    // 10 falls outside the period. The line is 24 characters of time, number and login, then 19
    // spaces and 91,00, to fill 48.
    EXPECT_EQ(
        detalhado.mid(inicio + 1, 3),
        (QStringList{"</linha_dupla>", "10/12/2026 16:05  8  ANA" + QString(19, u' ') + "91,00",
                     "TOTAL CANCELADO" + QString(28, u'.') + "91,00"}));
    // The summary has no cancelled-sales section at all.
    EXPECT_EQ(r.Sintetico(48, c).indexOf("</fn></ce><N>VENDAS CANCELADAS</N>"), -1);
}

// With no sales the layout still prints the grand total and a DINHEIRO line, both 0,00, with one
// more dot because 0,00 is one character shorter (11 + 33 + 4 = 48).
TEST_F(PeriodoTest, AnEmptyRangeAndLinesWiderThanThePaper) {
    RelatorioVendas r(banco.conexao());
    r.Pesquisa(QDate(2020, 1, 1), QDate(2020, 1, 1));
    EXPECT_EQ(r.TotalPeriodo(), Dinheiro());
    const RelatorioVendas::Cabecalho c{"CAIXA", QDateTime(kDia, QTime(18, 0)), "01/01/2020",
                                       "01/01/2020"};
    const QStringList vazio = r.Detalhado(48, c);
    EXPECT_EQ(vazio[10], "</linha_dupla>");
    EXPECT_EQ(vazio[11], "<N>TOTAL GERAL" + QString(33, u'.') + "0,00");
    EXPECT_EQ(vazio[13], "DINHEIRO" + QString(36, u'.') + "0,00");

    r.Pesquisa(kDia, kDia);
    // Width 10 is narrower than any sale line. No padding is added and nothing is cut, so date,
    // number and amount run together. Sales 2, 3, 4 and 6 sit at indexes 10 to 13, and the rule
    // follows at 14.
    const QStringList estreito = r.Detalhado(10, c);
    EXPECT_EQ(estreito[10], "10/12/2026  245,00");
    EXPECT_EQ(estreito[14], "</linha_dupla>");
    EXPECT_EQ(estreito[15], "<N>TOTAL GERAL95,00");
}

}  // namespace
