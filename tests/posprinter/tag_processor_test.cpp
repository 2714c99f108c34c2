/*
 * Tests TPosTagProcessor, which scans a document for tags in angle brackets and passes each known
 * tag, or each block with its content, to callbacks that build the output. The Scanner fixture
 * registers a few tags with its own callbacks, so results read as [tag] and {tag|content}. The
 * TabelaDeTags tests use the full table loaded by the printer: they check its listing, and check
 * that random documents always return with the buffer empty.
 */
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/pos_tag_processor.h"
#include "support/impressora_teste.h"

#include <gtest/gtest.h>

namespace {

// The scanner on its own: known tags translate to "[tag]", blocks to "{tag|content}".
class Scanner : public testing::Test {
protected:
    void SetUp() override {
        // The last argument marks block tags: <ce> and <ignorar_tags> take content up to their
        // closing tag, while the others stand alone.
        t.AddTags({"<n>", "</n>", "</ce>"}, {"Liga", "Desliga"}, false);
        t.AddTags({"<ce>", "<ignorar_tags>"}, {}, true);
        t.OnTraduzirTag = [](const QByteArray& tag, QByteArray& r) { r = "[" + tag + "]"; };
        t.OnTraduzirTagBloco = [](const QByteArray& tag, const QByteArray& c, QByteArray& r) {
            r = "{" + tag + "|" + c + "}";
        };
        // Collects each top-level piece of output in order.
        t.OnAdicionarBlocoResposta = [this](const QByteArray& b) { blocos << b; };
    }
    TPosTagProcessor t;
    QList<QByteArray> blocos;
};

TEST_F(Scanner, EdgeCasesOfTheTagLanguage) {
    // Tags match whatever their case and are passed on in lower case; a block's content is decoded
    // before the block callback receives it.
    const std::pair<const char*, const char*> casos[] = {
        {"a<N>b</N>c", "a[<n>]b[</n>]c"},
        {"<TOTAL>", "<total>"},          // unknown: printed as written, lower case
        {"x < y", "x < y"},              // "<" without ">"
        {"a <b <n> c", "a <b [<n>] c"},  // two "<" before one ">": the tag starts at the second
        {"<ce>abc</ce>!", "{<ce>|abc}!"},
        {"<CE>a<n>b</CE>", "{<ce>|a[<n>]b}"},
        {"<ce>sem fim", "sem fim"},  // an unclosed block vanishes, its text stays
        {"<ce>a<ce>b</ce>c</ce>", "{<ce>|ab}c[</ce>]"},         // no nesting count
        {"<ignorar_tags><n></ce></ignorar_tags>", "<n></ce>"},  // printed as written
        {"", ""},
        {">>><<<", ">>><<<"},
    };
    for (const auto& [entrada, esperado] : casos) {
        // Streaming entrada into the message names the failing case.
        EXPECT_EQ(t.DecodificarTagsFormatacao(entrada), QByteArray(esperado)) << entrada;
    }
}

TEST_F(Scanner, IgnorarTagsAndTraduzirTags) {
    // With no block callback and IgnorarTags on, known tags and block markers vanish, while the
    // unknown <x> and the block's inner text, <n> included, come out as written.
    t.OnTraduzirTagBloco = nullptr;
    t.IgnorarTags = true;
    EXPECT_EQ(t.DecodificarTagsFormatacao("</ce>Palavra<x><ce><n>c</ce>"), "Palavra<x><n>c");
    t.IgnorarTags = false;
    // With TraduzirTags off even known tags pass through untouched, upper case kept.
    t.TraduzirTags = false;
    EXPECT_EQ(t.DecodificarTagsFormatacao("</CE>texto<n>"), "</CE>texto<n>");
}

TEST_F(Scanner, PiecesOfTheTopLevelReachTheModel) {
    // Plain text and translated tags arrive as separate pieces; the block arrives whole, and its
    // inner <n> is not reported on its own.
    t.DecodificarTagsFormatacao("a<n>b<ce>c<n></ce>");
    EXPECT_EQ(blocos, QList<QByteArray>({"a", "[<n>]", "b", "{<ce>|c[<n>]}"}));
}

TEST(TabelaDeTags, SeventyEightTagsInOrderWithHelp) {
    ImpressoraTeste i;
    QStringList tags;
    i.p.RetornarTags(tags, true);
    // RetornarTags lists the printer's table; with help, each entry reads "tag - help", and block
    // tags say "Bloco".
    ASSERT_EQ(tags.size(), 78);
    EXPECT_EQ(tags.first(), "<e> - Liga Expandido");
    EXPECT_EQ(tags.at(29),
              "</zera> - Reseta as configurações de Fonte Alinhamento.<LF>Ajusta Página de "
              "Código e Espaço entre Linhas");
    EXPECT_EQ(tags.at(33), "<ad> - Bloco - Texto Alinhado a Direita");
    EXPECT_EQ(tags.at(56), "<qrcode> - Bloco - Imprime QRCode de acordo com \"ConfigQRCode\"");
    EXPECT_EQ(tags.last(), "<ignorar_tags> - Bloco - Ignora todas as Tags contidas no Bloco");
    QStringList nomes;
    i.p.RetornarTags(nomes, false);
    // The two lists are not aligned by index: <qrcode> is entry 56 with help but 51 in the
    // names-only list, and its Sequencia is 52.
    EXPECT_EQ(nomes.at(51), "<qrcode>");
    // AcharTag finds the tag whatever its case.
    EXPECT_EQ(i.p.TagProcessor.Tags.AcharTag("<QRCODE>")->Sequencia, 52);
}

// Random documents: the scanner must return for any bytes, tags or not.
TEST(TabelaDeTags, RandomDocumentsNeverBreakTheScanner) {
    ImpressoraTeste i;
    // A fixed seed makes the same documents come up on every run.
    std::srand(20261213);
    const char* pedacos[] = {"<",
                             ">",
                             "</",
                             "<ce>",
                             "</ce>",
                             "<n>",
                             "<ean13>",
                             "</ean13>",
                             "<qrcode>",
                             "</qrcode>",
                             "<bmp>",
                             "</bmp>",
                             "abc",
                             "123",
                             "\x1b",
                             "<ignorar_tags>",
                             "</ignorar_tags>",
                             "</corte_total>",
                             "<mp_pos>",
                             "</mp_pos>",
                             "\xff",
                             ",",
                             "=",
                             "<logo_kc2>",
                             "</logo_kc2>",
                             "</logo>"};
    for (int n = 0; n < 20000; ++n) {
        QByteArray doc;
        // Between 0 and 29 pieces, so empty documents are included.
        const int partes = std::rand() % 30;
        for (int k = 0; k < partes; ++k) {
            doc += pedacos[std::rand() % std::size(pedacos)];
        }
        try {
            // fromLatin1 turns each byte, \x1b and \xff included, into one character.
            i.p.Imprimir(QString::fromLatin1(doc));
        } catch (const EPosPrinterException&) {
            // a logo with bad key codes, a missing image file: the driver's own messages
        }
        // Draining the capture keeps each document's bytes apart; the buffer must be empty after
        // every job, whether it threw or not.
        i.Enviado();
        ASSERT_EQ(i.p.Buffer.Count(), 0);
    }
}

}  // namespace
