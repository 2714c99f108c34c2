/*
 * Checks the text that CupomNaoFiscal builds for a sale read from a test database: the tagged
 * lines for the receipt printer (DocumentoImpressora), the plain text copy (CopiaTexto) and the
 * picking list (MapaDeSeparacao). Query_Pedido loads the sale named by the register's state, and
 * it must run before any document is built and again after the database changes. The fixture seeds
 * one fully known sale, points the register's session and parameters query at it and pins the
 * clock, so every expected line can be exact. Further tests print through ImpressaoVenda with a
 * PainelImpressora read from an ini file, and compare the bytes that reach a file port with
 * bytesDe's rendering of the same lines.
 */
#include "documents/cupom_nao_fiscal.h"
#include "documents/formas_da_venda.h"
#include "documents/impressao_venda.h"
#include "documents/impressora_venda.h"
#include "posprinter/pos_printer.h"
#include "selling/caixa.h"
#include "selling/estado_caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/impressora_teste.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Padding of n spaces; pontos and tracos below do the same with dots and dashes, so each expected
// line spells out its widths as counts.
QString s(int n) {
    return QString(n, u' ');
}
QString pontos(int n) {
    return QString(n, u'.');
}
QString tracos(int n) {
    return QString(n, u'-');
}

// Sale 42 of José: two items (one with a long accented description), a discount, a delivery
// fee, change, cash and credit card, salesperson ANA.
class CupomTest : public testing::Test {
protected:
    void SetUp() override {
        banco.ExecutaScript(
            "insert into cadparametos (codfilial, CodCliConsumidor, OrdemDescricao) values (1, 1, "
            "'N');\n"
            "insert into cadfunc (codfunc, nome) values (1, 'ANA');\n"
            "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D'), (2, "
            "'CARTAO DE CREDITO', 'CC'), (4, 'PIX', 'PX'), (5, 'NOTA PROMISSÓRIA', 'PR'), (9, "
            "'VALE-ALIMENTAÇÃO', 'VA');\n"
            "insert into cadformapagamento (CodForma, descricao) values (3, 'A VISTA');\n"
            "insert into cadcliente (codcli, cliente, cpf, cnpj, endereco, numero, bairro, "
            "cidade, uf, tel1, tel2, tel3) values (7, ' JOSÉ DA SILVA ', '529.982.247-25', '', "
            "'RUA DAS FLORES', '100', 'CENTRO', 'CAMPINAS', 'SP', '(19)3232-1111', '', "
            "'(19)99999-0000');\n"
            "insert into cadprod (codprod, descricao, und, punit, UnCompra, QtEmbCompra) values "
            "(1, 'ARROZ TIPO 1', 'UN', 5, 'FD', 12), (2, 'CAFÉ TORRADO E MOÍDO EXTRA FORTE "
            "EMBALAGEM A VÁCUO', 'UN', 18.49, 'CX', 1);\n"
            "insert into pedido (numped, codcli, codfunc, codmoeda, CodForma, vldesconto, "
            "TaxEntrega, VlTroco, Estatistica) values (42, 7, 1, 2, 3, 2, 5, 3.27, 'S');\n"
            "insert into pedidoitens (numped, codprod, qt, punit, vlliq) values (42, 1, 2, 5, "
            "10), (42, 2, 1.5, 18.49, 27.735);\n"
            // its tenders: cash less the change, the card in two instalments
            "insert into cadformapag (numped, codmoeda, parcela, valor) values (42, 1, 1, 16.73), "
            "(42, 2, 1, 10), (42, 2, 2, 10);\n");
        // The first session field is what the receipt prints after IMPRESSO POR.
        caixa.Sessao = {"CAIXA", "7", "3", "1"};
        // Picks the branch-1 row seeded above, whose OrdemDescricao 'N' keeps items in code order;
        // ObservationAndItemOrder switches it to 'S'.
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        // Query_Pedido loads the sale named here; ASaleWithoutRowsPrintsTheSkeleton points it at a
        // sale with no rows.
        caixa.Estado.NumPedAtual = "42";
        // What the register's last payment left (another sale's): never this sale's tenders.
        caixa.Estado.PagoDinheiro = Dinheiro::DeTexto("99");
        caixa.Estado.PagoPix = Dinheiro::DeTexto("1");
        // Pins the clock so the printed time line matches the expected text exactly.
        cupom.Agora = [] { return QDateTime(QDate(2026, 12, 13), QTime(10, 20, 30)); };
    }
    // Members are built in declaration order: the database and dialogs exist before caixa takes
    // its connection and dialogs, and caixa exists before cupom is built on it.
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
    CupomNaoFiscal cupom{caixa};
};

TEST_F(CupomTest, TheReceiptLineByLine) {
    cupom.Query_Pedido();
    // Values traced: net 10 + 27,735 = 37,735, shown 37,74; to receive 37,74 - 2 + 5 = 40,74. The
    // cash line shows the row's 16,73 plus the 3,27 change, 20,00, and the card's two rows of 10
    // add to 20,00 with the instalments beneath. The 99 and 1 left in the register's state print
    // nowhere. Dotted lines fill 48 columns without their tags, as 8 letters of DINHEIRO + 35 dots
    // + 5 of 20,00, and OBRIGADO PELA PREFERENCIA is centred by (48 - 25) / 2 = 11 spaces.
    const QStringList esperado{"</zera>",
                               "</fn></ce>",
                               "</linha_simples>",
                               "</CE>COMANDA SIMPLES CONFERENCIA",
                               "</linha_simples>",
                               "IMPRESSO POR: CAIXA",
                               "IMPRESSO EM.: 13/12/2026 10:20:30",
                               "</linha_simples>",
                               "* * * DOCUMENTO SEM VALOR FISCAL * * *",
                               "</linha_simples>",
                               "</ae>PEDIDO: 0042",
                               "CPF: 529.982.247-25",
                               "JOSÉ DA SILVA",
                               "RUA DAS FLORES, 100",
                               "CENTRO",
                               "CAMPINAS - SP",
                               s(48),
                               "TELEFONES:",
                               " * (19)3232-1111",
                               " * (19)99999-0000",
                               tracos(48),
                               "</ae>CODIGO UND  DESCRICAO",
                               "</ae>QTDE      P.UINT.                       SUBTOTAL",
                               "</linha_simples>",
                               "</ae>000001 UN  ARROZ TIPO 1",
                               "2 x " + s(8) + s(5) + "5,00" + s(22) + "10,00",
                               "</ae>000002 UN  CAFE TORRADO E MOIDO EXTRA FORTE",
                               "1,5 x " + s(6) + s(4) + "18,49" + s(22) + "27,74",
                               "</linha_simples>",
                               "<N>FORMAS DE PAGAMENTO</N>",
                               "<N>DINHEIRO" + pontos(35) + "20,00</N>",
                               "<N>CARTAO DE CREDITO" + pontos(26) + "20,00</N>",
                               s(39) + "2 x 10,00",
                               "</N></linha_simples>",
                               "<N>VALOR LIQUIDO" + pontos(30) + "37,74</N>",
                               "<N>VALOR DESCONTO" + pontos(29) + "-2,00</N>",
                               "<N>VALOR ENTREGA" + pontos(31) + "5,00</N>",
                               "<N>VALOR TROCO" + pontos(33) + "3,27</N>",
                               "<N>VALOR A RECEBER" + pontos(28) + "40,74</N>",
                               "</N></linha_simples>",
                               "</ae>ATENDENTE: ANA",
                               s(48),
                               s(11) + "OBRIGADO PELA PREFERENCIA",
                               s(48),
                               s(48),
                               s(48),
                               s(48),
                               "</corte_total>",
                               "</abre_gaveta>"};
    const QStringList linhas = cupom.DocumentoImpressora(48);
    // Counts are compared first, so a missing or extra line prints the whole document instead of a
    // cascade of shifted mismatches.
    ASSERT_EQ(linhas.size(), esperado.size()) << linhas.join("\n").toStdString();
    for (int i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i], esperado[i]) << "line " << i + 1;
    }
    // The item second line: price ending at column 21, subtotal at 48.
    EXPECT_EQ(linhas[25].indexOf("5,00") + 4, 21);
    // 4 characters of "2 x " + 8 + 5 spaces + 4 of 5,00 end at column 21; 22 spaces and 10,00
    // reach 48.
    EXPECT_EQ(linhas[25].size(), 48);
}

// One instalment gives empty text; equal amounts collapse to "count x amount", and differing
// amounts form groups in the order given, joined by " + ". Amounts print with two decimals and a
// thousands dot, as 53,3 becomes 53,30.
TEST(ParcelasNoCupom, TheCardsInstalmentsAsPrinted) {
    // DeTexto reads the comma as the decimal mark and the dot as the thousands mark, as 1.666,67
    // shows.
    const auto r = [](const char* t) { return Dinheiro::DeTexto(QString::fromLatin1(t)); };
    EXPECT_EQ(DescreveParcelas({r("100")}), "");
    EXPECT_EQ(DescreveParcelas({r("53,3"), r("53,3"), r("53,3")}), "3 x 53,30");
    EXPECT_EQ(DescreveParcelas({r("33,33"), r("33,33"), r("33,34")}), "2 x 33,33 + 1 x 33,34");
    EXPECT_EQ(DescreveParcelas({r("1.666,67"), r("1.666,65")}), "1 x 1.666,67 + 1 x 1.666,65");
}

// A receipt of a sale closed in contingency (no rows yet): the card's instalments go under the
// card's line only, never under a cash or debit line of the same amount.
TEST(ParcelasNoCupom, OnlyTheCardsLineOfAnOfflineReceiptHasInstalments) {
    const auto r = [](const char* t) { return Dinheiro::DeTexto(QString::fromLatin1(t)); };
    struct Caso {
        // A member pointer to the field that holds the other tender of the same 30, so one loop
        // body covers both the cash case and the debit case.
        Dinheiro EstadoCaixa::*outra;
        const char* rotulo;
    } casos[] = {{&EstadoCaixa::PagoDinheiro, "DINHEIRO"},
                 {&EstadoCaixa::PagoDebito, "CARTAO DE DEBITO"}};
    for (const Caso& c : casos) {
        // A fresh state for each case, so only the one other tender and the card are set.
        EstadoCaixa estado;
        estado.*c.outra = r("30");
        estado.PagoCartaoCredito = r("30");
        estado.ParcelasCartao = {r("10"), r("10"), r("10")};
        for (const FormaDaVenda& forma : FormasDoEstado(estado)) {
            // Only the card's line carries the three instalments, although the other line has the
            // same amount.
            EXPECT_EQ(forma.parcelas.size(), forma.rotulo == "CARTAO DE CREDITO" ? 3u : 0u)
                << forma.rotulo.toStdString();
        }
    }
}

// Every tender of the sale is printed from its own rows: a promissory note, an exchange credit, a
// currency of the shop's own, the PIX with its charge's ids (a reprint prints them as the first
// print did).
TEST_F(CupomTest, EveryTenderOfTheSaleIsPrintedFromItsRows) {
    AtualizaEsquema(banco.conexao());  // the PIX charges' table, as the register makes it
    // Replaces the tenders with a PIX of 5, a promissory note of 10 and an own currency of 4,50,
    // and adds an exchange credit stored as -15; the tender and credit of sale 43 must not appear.
    // Change is zeroed.
    banco.ExecutaScript(
        "delete from cadformapag;\n"
        "insert into cadformapag (numped, codmoeda, parcela, valor) values (42, 4, 1, 5), (42, 5, "
        "1, 10), (42, 9, 1, 4.50), (43, 1, 1, 70);\n"
        "insert into credcli (valor, NumPedDest) values (-15, 42), (8, 43);\n"
        "insert into pixcobranca (numped, txid, tipo, valor, situacao, e2eid, criado_em) values "
        "(42, 'F1C3P42', 'D', 5, 'CONCLUIDA', 'E1234567820261213102000000000001', now());\n"
        "update pedido set VlTroco = 0;\n");
    cupom.Query_Pedido();
    const QStringList linhas = cupom.DocumentoImpressora(48);
    const qsizetype inicio = linhas.indexOf("<N>FORMAS DE PAGAMENTO</N>");
    ASSERT_GE(inicio, 0);
    // Expected order: PIX with its TXID and E2E lines, the note, the own currency, then the
    // exchange credit, whose -15 prints as 15,00. Accents are dropped here as on item lines, and
    // each line still fills 48 columns, as VALE-ALIMENTACAO's 16 letters + 28 dots + 4 of 4,50.
    EXPECT_EQ(linhas.mid(inicio + 1, 7),
              (QStringList{"<N>PIX" + pontos(41) + "5,00</N>", "</ae>TXID: F1C3P42",
                           "</ae>E2E: E1234567820261213102000000000001",
                           "<N>NOTA PROMISSORIA" + pontos(27) + "10,00</N>",
                           "<N>VALE-ALIMENTACAO" + pontos(28) + "4,50</N>",
                           "<N>CREDITO TROCA" + pontos(30) + "15,00</N>", "</N></linha_simples>"}));
}

TEST_F(CupomTest, NarrowPaperKeepsTheItemLinesAndFollowsTheColumnsElsewhere) {
    cupom.Query_Pedido();
    // At 32 columns the blank and dashed lines shrink, while the column headers and item lines
    // keep their 48-column form. Dotted and centred lines follow the width: DINHEIRO 8 + 19 dots +
    // 5 = 32, instalments padded by 23 so 2 x 10,00 ends at 32, and OBRIGADO PELA PREFERENCIA
    // centred by (32 - 25) / 2 = 3.
    const QStringList linhas = cupom.DocumentoImpressora(32);
    EXPECT_EQ(linhas[16], s(32));
    EXPECT_EQ(linhas[20], tracos(32));
    EXPECT_EQ(linhas[22], "</ae>QTDE      P.UINT.                       SUBTOTAL");
    EXPECT_EQ(linhas[25].size(), 48);
    EXPECT_EQ(linhas[30], "<N>DINHEIRO" + pontos(19) + "20,00</N>");
    EXPECT_EQ(linhas[32], s(23) + "2 x 10,00");
    EXPECT_EQ(linhas[42], s(3) + "OBRIGADO PELA PREFERENCIA");
    // A label and value longer than the columns get no dots.
    EXPECT_EQ(cupom.DocumentoImpressora(10)[30], "<N>DINHEIRO20,00</N>");
}

// The bytes the printer receives: tags become their commands, text goes out in code page 850,
// lines are joined by line feeds.
QByteArray bytesDe(const QStringList& linhas) {
    // Tags match case-sensitively, so </ce> and </CE> each need an entry, although both map to the
    // same bytes; H turns each hex text into raw bytes.
    const std::pair<const char*, const char*> tags[] = {{"</zera>", "1B 40 1B 32 1B 74 02"},
                                                        {"</fn>", "1B 21 00"},
                                                        {"</ce>", "1B 61 01"},
                                                        {"</CE>", "1B 61 01"},
                                                        {"</ae>", "1B 61 00"},
                                                        {"<N>", "1B 21 08"},
                                                        {"</N>", "1B 21 00"},
                                                        {"</corte_total>", "1D 56 00"},
                                                        {"</abre_gaveta>", "1B 70 00 32 C8"}};
    QList<QByteArray> saida;
    for (QString linha : linhas) {
        QByteArray bytes;
        // Consumes the line from the front, one known tag, the dashed rule or one character at a
        // time, so tags may appear anywhere in a line, not only at its start.
        while (!linha.isEmpty()) {
            bool tag = false;
            for (const auto& [nome, hex] : tags) {
                if (linha.startsWith(QLatin1String(nome))) {
                    bytes += H(hex);
                    linha.remove(0, qstrlen(nome));
                    tag = true;
                    break;
                }
            }
            if (tag) {
                continue;
            }
            // The rule becomes 32 dashes, the column count the byte test configures; the 16
            // removed characters are the tag's length.
            if (linha.startsWith("</linha_simples>")) {
                bytes += QByteArray(32, '-');
                linha.remove(0, 16);
                continue;
            }
            const QChar c = linha.at(0);
            // É is the one character given its own byte; every other character goes through
            // toLatin1, so the expectation matches only text whose other characters share their
            // byte in Latin-1 and code page 850.
            bytes += c == u'É' ? '\x90' : c.toLatin1();
            linha.remove(0, 1);
        }
        saida << bytes;
    }
    // Line feeds go between lines only, none after the last.
    return saida.join('\n');
}

TEST_F(CupomTest, TheReceiptReachesThePrinterByteForByte) {
    QTemporaryDir pasta;
    QFile ini(pasta.filePath("pdv.ini"));
    ini.open(QIODevice::WriteOnly);
    // 32 columns and a FILE: port, so the printed bytes land in cupom.bin inside the temporary
    // folder.
    ini.write("[PosPrinter]\r\nColunas=32\r\nPorta=FILE:" + pasta.filePath("cupom.bin").toUtf8() +
              "\r\nModelo=1\r\n");
    ini.close();
    TPosPrinter impressora;
    PainelImpressora painel(impressora, ini.fileName(), true);
    painel.LerINI();
    ImpressaoVenda impressao(caixa, painel);
    // Shares the fixture's pinned clock, so the time line matches the expected document.
    impressao.Cupom.Agora = cupom.Agora;
    impressao.ImprimirCupomNoFiscal();

    // The expected lines come from the fixture's document for the same sale, built at the 32
    // columns the ini sets.
    cupom.Query_Pedido();
    QFile saida(pasta.filePath("cupom.bin"));
    ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
    const QByteArray esperado = bytesDe(cupom.DocumentoImpressora(32));
    // Compared as hex so a failure shows which byte differs.
    EXPECT_EQ(EmHex(saida.readAll()), EmHex(esperado));
    // The caption reads Desativar once printing has activated the printer.
    EXPECT_EQ(painel.bAtivarCaption(), "Desativar");
    // The activation saved the settings, keeping what the file had.
    EXPECT_TRUE(QFile::exists(ini.fileName()));
}

// A customer's data, a product's description and units and the salesperson's name hold tags and
// control characters: the printer gets the receipt's and the picking list's own commands only.
TEST_F(CupomTest, DataNeverFormsATagOrACommandOfThePrinter) {
    // Plants tag-like text and the control characters 27, 29 and 10 in the customer, salesperson,
    // observation, product and units. Per the checks below, angle brackets print as spaces and
    // control characters are dropped, so "1", char 27 and "p" print as 1p.
    banco.ExecutaScript(
        "update cadcliente set cliente = 'JOAO </ABRE_GAVETA> SILVA', endereco = 'RUA "
        "</CORTE_TOTAL> DOIS', numero = concat('1', char(27), 'p'), bairro = '<qrcode>X</qrcode>', "
        "cidade = concat('CAMPINAS', char(29), 'V'), tel2 = '<e>(19)2222</e>' where codcli = 7;\n"
        "update cadfunc set nome = '</Corte_Parcial>ANA' where codfunc = 1;\n"
        "update pedido set obs1 = '</abre_gaveta>' where numped = 42;\n"
        "update cadprod set descricao = concat('ARROZ', char(27), '@', char(10), 'X') where "
        "codprod = 1;\n"
        "update cadprod set und = '<e>UN', UnCompra = '<e>FD' where codprod in (1, 2);\n"
        "update pedidoitens set qt = 24 where codprod = 1;\n");
    cupom.Query_Pedido();
    ImpressoraTeste impressora;
    // ImpressoraTeste turns the tagged document into printer bytes, so each command sequence below
    // is counted in the real output.
    const QByteArray bytes = impressora.Imprime(cupom.DocumentoImpressora(48));
    EXPECT_EQ(bytes.count(H("1B 70")), 1) << EmHex(bytes);  // the drawer, once
    EXPECT_EQ(bytes.count(H("1D 56")), 1);                  // the cut, once
    EXPECT_EQ(bytes.count(H("1D 28 6B")), 0);               // no QR code
    EXPECT_EQ(bytes.count(H("1B 40")), 1);                  // the one reset of the header
    EXPECT_TRUE(bytes.contains("JOAO  /ABRE_GAVETA  SILVA"));
    EXPECT_TRUE(bytes.contains("RUA  /CORTE_TOTAL  DOIS, 1p"));
    EXPECT_TRUE(bytes.contains("CAMPINASV - SP"));
    // The "<e>" before a unit prints as " e ", on the receipt and on the picking list alike.
    EXPECT_TRUE(bytes.contains(" e UN")) << EmHex(bytes);
    const QByteArray mapa = impressora.Imprime(cupom.MapaDeSeparacao(48));
    EXPECT_TRUE(mapa.contains(" e UN")) << EmHex(mapa);
    EXPECT_TRUE(mapa.contains("2   e FD")) << EmHex(mapa);  // 24 in packages of 12
}

// The owner saves new settings in the configuration window (its own panel and printer) after
// start-up: every receipt follows them, and they stay saved.
TEST_F(CupomTest, TheSavedSettingsAreWhatTheNextReceiptUses) {
    QTemporaryDir pasta;
    const QString ini = pasta.filePath("pdv.ini");
    // Acts as the configuration window: its own printer and panel read the ini, change the port,
    // save and activate, then release their printer, so only the ini carries the change to the
    // sale window.
    auto salva = [&](const QString& arquivo) {
        TPosPrinter outra;
        PainelImpressora configuracao(outra, ini, false);
        configuracao.LerINI();
        configuracao.Controles.Porta = "FILE:" + pasta.filePath(arquivo);
        configuracao.bAtivarClick();
        outra.Desativar();
    };
    auto recebeu = [&](const QString& arquivo) {
        QFile f(pasta.filePath(arquivo));
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("COMANDA SIMPLES");
    };
    // The ini first points at inicio.bin, which the sale window's panel reads at start-up.
    salva("inicio.bin");
    TPosPrinter impressora;
    PainelImpressora painel(impressora, ini, true);
    painel.LerINI();  // the sale window at start-up
    ImpressaoVenda impressao(caixa, painel);

    // Saved after start-up: the next print must follow the saved port, not the one LerINI read
    // earlier.
    salva("novo.bin");
    impressao.ImprimirCupomNoFiscal();
    EXPECT_TRUE(recebeu("novo.bin"));
    EXPECT_FALSE(recebeu("inicio.bin"));

    salva("outro.bin");  // while the sale window's printer is active
    impressao.ImprimirCupomNoFiscal();
    EXPECT_TRUE(recebeu("outro.bin"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The last save stays in the ini.
    EXPECT_TRUE(f.readAll().contains("outro.bin"));
}

TEST_F(CupomTest, ThePlainTextCopyLineByLine) {
    cupom.Query_Pedido();
    // The copy has no tags: rules are 48 dashes and headings are centred, as (48 - 27) / 2 = 10
    // spaces before COMANDA SIMPLES CONFERENCIA and 18 before PARCELAMENTO. Descriptions keep
    // their accents and are cut at 48 columns. Quantities are right-aligned in 9 columns, so the
    // price ends at column 22 and the subtotal at 48, and each item is followed by a line holding
    // one space.
    const QStringList esperado{tracos(48),
                               s(10) + "COMANDA SIMPLES CONFERENCIA",
                               tracos(48),
                               "IMPRESSO POR: CAIXA",
                               "IMPRESSO EM.: 13/12/2026 10:20:30",
                               tracos(48),
                               "DOCUMENTO SEM VALOR FISCAL",
                               tracos(48),
                               "PEDIDO: 0042",
                               "CPF: 529.982.247-25",
                               "JOSÉ DA SILVA",
                               "RUA DAS FLORES, 100",
                               "CENTRO",
                               "CAMPINAS - SP",
                               s(48),
                               "TELEFONES:",
                               " * (19)3232-1111",
                               " * (19)99999-0000",
                               tracos(48),
                               "CODIGO UND DESCRICAO",
                               "QTDE      P.UINT.                SUBTOTAL",
                               tracos(48),
                               "000001 UN  ARROZ TIPO 1",
                               s(8) + "2 x " + s(6) + "5,00" + s(21) + "10,00",
                               " ",
                               "000002 UN  CAFÉ TORRADO E MOÍDO EXTRA FORTE EMBA",
                               s(6) + "1,5 x " + s(5) + "18,49" + s(21) + "27,74",
                               " ",
                               tracos(48),
                               "VALOR BRUTO" + pontos(32) + "37,74",
                               "VALOR DESCONTO" + pontos(30) + "2,00",
                               "VALOR ENTREGA" + pontos(31) + "5,00",
                               "VALOR A RECEBER" + pontos(28) + "35,74",
                               tracos(48),
                               s(18) + "PARCELAMENTO",
                               s(31),
                               "PAGAMENTO: A VISTA",
                               s(11) + "CARTAO DE CREDITO",
                               " ",
                               "ATENDENTE: ANA",
                               s(48),
                               s(11) + "OBRIGADO PELA PREFERENCIA",
                               s(48),
                               tracos(48)};
    const QStringList linhas = cupom.CopiaTexto();
    ASSERT_EQ(linhas.size(), esperado.size()) << linhas.join("\n").toStdString();
    for (int i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i], esperado[i]) << "line " << i + 1;
    }
}

TEST_F(CupomTest, ASaleWithoutRowsPrintsTheSkeleton) {
    // Sale 999 has no rows and the register's cash and card are zeroed.
    caixa.Estado.NumPedAtual = "999";
    caixa.Estado.PagoDinheiro = caixa.Estado.PagoCartaoCredito = Dinheiro();
    cupom.Query_Pedido();
    // The frame remains: order 0000, a dashed line where the customer block was, an empty tender
    // list, a -0,00 discount and VENDA DIRETA centred by (48 - 12) / 2 = 18.
    const QStringList linhas = cupom.DocumentoImpressora(48);
    EXPECT_EQ(linhas[10], "</ae>PEDIDO: 0000");
    EXPECT_EQ(linhas[11], tracos(48));
    EXPECT_EQ(linhas[16], "<N>FORMAS DE PAGAMENTO</N>");
    EXPECT_EQ(linhas[17], "</N></linha_simples>");
    EXPECT_EQ(linhas[19], "<N>VALOR DESCONTO" + pontos(29) + "-0,00</N>");
    EXPECT_EQ(linhas[24], s(18) + "VENDA DIRETA");
}

TEST_F(CupomTest, ObservationAndItemOrder) {
    const QString obs = "ENTREGAR NO PORTAO DOS FUNDOS APOS AS 18 HORAS 123456789";  // 56
    banco.ExecutaScript("update pedido set obs1='" + obs +
                        "';\n"
                        "update cadparametos set OrdemDescricao='S';\n"
                        "update cadprod set descricao='ZABUMBA' where codprod=1;\n");
    // With OrdemDescricao 'S' items are ordered by description, so CAFE comes before ZABUMBA. The
    // 56-character observation wraps at 48 into 48 characters and the last 8, followed by a blank
    // line.
    cupom.Query_Pedido();
    const QStringList linhas = cupom.DocumentoImpressora(48);
    EXPECT_EQ(linhas[24], "</ae>000002 UN  CAFE TORRADO E MOIDO EXTRA FORTE");  // by description
    const int i = linhas.indexOf("OBSERVACAO:");
    ASSERT_GT(i, 0);
    EXPECT_EQ(linhas[i + 1], obs.left(48));
    EXPECT_EQ(linhas[i + 2], "23456789");
    EXPECT_EQ(linhas[i + 3], s(48));
}

TEST_F(CupomTest, ThePackingRuleOfThePickingList) {
    struct Caso {
        const char* embalagem;
        const char* qt;
        const char* linha;
        const char* volumes;
    } casos[] = {
        {"12", "24", "</ae></E>2  FD", "2"},        {"12", "18", "</ae></E>1,5  FD", "1,5"},
        {"12", "10", "</ae></E>10  UN", "10"},      {"12", "13", "</ae></E>13  UN", "13"},
        {"1", "24", "</ae></E>24  UN", "24"},       {"0", "3", "</ae></E>3  UN", "3"},
        {"NULL", "2,5", "</ae></E>2,5  UN", "2,5"},
    };
    // Each case rewrites product 1's package size and quantity and deletes product 2, so index 25
    // holds the only item and index 27 the volumes; the quantity goes to SQL with a dot. 24 of 12
    // prints 2 FD and 18 of 12 prints 1,5 FD, while 10 and 13 of 12, and packages of 1, 0 or NULL,
    // stay in units. VOLUMES repeats the printed quantity.
    for (const auto& c : casos) {
        banco.ExecutaScript(QString("update cadprod set QtEmbCompra=%1 where codprod=1;\n"
                                    "update pedidoitens set qt=%2 where codprod=1;\n"
                                    "delete from pedidoitens where codprod=2;\n")
                                .arg(c.embalagem, QString(c.qt).replace(',', '.')));
        cupom.Query_Pedido();
        const QStringList linhas = cupom.MapaDeSeparacao(48);
        EXPECT_EQ(linhas[25], c.linha) << c.embalagem << " " << c.qt;
        EXPECT_EQ(linhas[27], QString("</E>VOLUMES: ") + c.volumes) << c.embalagem << " " << c.qt;
    }
}

TEST_F(CupomTest, ThePickingListOfPackagesAndUnitsHasNoPrices) {
    cupom.Query_Pedido();
    // 2 of product 1 with a package of 12 stays 2 UN, and 1,5 of product 2 with a package of 1
    // stays 1,5 UN; VOLUMES adds them to 3,5. The list ends with the cut, and no price appears.
    const QStringList linhas = cupom.MapaDeSeparacao(48);
    EXPECT_EQ(linhas[3], "</CE>MAPA DE SEPARACAO");
    EXPECT_EQ(linhas[22], "</ae>QTDE   UND  SEPARACAO");
    EXPECT_EQ(linhas[25], "</ae></E>2  UN");  // 2 of a package of 12: units
    EXPECT_EQ(linhas[27], "</ae></E>1,5  UN");
    EXPECT_EQ(linhas[29], "</E>VOLUMES: 3,5");
    EXPECT_EQ(linhas.last(), "</corte_total>");
    EXPECT_FALSE(linhas.join("").contains("18,49"));
}

// A weighed item keeps its grams on the receipt, its copy and the picking list: 0,750 kg is not
// "0,75"; a label's weight prints its three decimals, not a division's fifteen digits.
TEST_F(CupomTest, AWeightIsPrintedWithItsThreeDecimals) {
    struct Caso {
        const char* qt;
        QString impresso;
        QString subtotal;
    } casos[] = {
        {"0.75", "0,750", "13,87"},
        {"2", "2,000", "36,98"},
        {"0.2698224852071", "0,270", "4,99"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.qt);
        // Product 2 becomes weighed in KG; the subtotal is rounded to cents, as 0,75 x 18,49 =
        // 13,8675 gives 13,87 and 0,2698224852071 x 18,49 ≈ 4,989 gives 4,99, with that quantity
        // printed as 0,270.
        banco.ExecutaScript(QStringLiteral("update cadprod set und='KG' where codprod=2;\n"
                                           "update pedidoitens set qt=%1 where codprod=2;\n")
                                .arg(QString::fromLatin1(c.qt)));
        cupom.Query_Pedido();
        const QString& q = c.impresso;
        const QStringList impressora = cupom.DocumentoImpressora(48);
        // The columns hold: 5 characters of 0,750 + 3 + 4 + 4 spaces + 18,49 end at column 21, and
        // 27 minus the subtotal's width pads it to 48.
        EXPECT_EQ(impressora.value(27), q + " x " + s(9 - q.size()) + s(4) + "18,49" +
                                            s(27 - c.subtotal.size()) + c.subtotal);
        EXPECT_EQ(impressora.value(25), "2 x " + s(8) + s(5) + "5,00" + s(22) + "10,00")
            << "a unit's quantity as before";
        // The copy right-aligns the quantity in 9 columns, so 18,49 ends at column 22 and the
        // subtotal at 48.
        EXPECT_EQ(cupom.CopiaTexto().value(26), s(9 - q.size()) + q + " x " + s(5) + "18,49" +
                                                    s(26 - c.subtotal.size()) + c.subtotal);
        EXPECT_EQ(cupom.MapaDeSeparacao(48).value(27), "</ae></E>" + q + "  KG");
    }
}

}  // namespace
