/*
 * Checks the bytes an Epson ESC/POS driver writes for the tags of a printed document.
 * ImpressoraTeste prints a list of lines and returns what would go to the port, and its member p
 * holds the printer's settings. The groups checked are plain tags, fonts, ruled lines and
 * alignment, cuts, barcodes, QR codes, the initialisation, stored logos and pictures. Most
 * comparisons go through EmHex, so a failure shows the differing bytes as hex. Wherever a test
 * reuses one printer, the settings changed by tags or by p carry over to the next print.
 */
#include "posprinter/comum/pos_printer_exception.h"
#include "support/impressora_teste.h"

#include <gtest/gtest.h>

namespace {

// One row: the document text and the bytes expected from it, written as spaced hex.
struct Caso {
    const char* documento;
    const char* bytes;
};

// The document is printed as a single line. Both sides are turned to hex so a mismatch is
// readable, and the document text is added to the failure message.
void confere(ImpressoraTeste& i, const Caso& c) {
    const QByteArray obtido = i.Imprime({QString::fromUtf8(c.documento)});
    EXPECT_EQ(EmHex(obtido), EmHex(H(c.bytes))) << c.documento;
}

TEST(TEscPosEpson, TagsOfTheDocuments) {
    // Tags are case-insensitive (</ce> and </CE> match). Closing a style tag returns to the plain
    // font. Italic is dropped, and a barcode name the printer lacks prints as text. An unknown tag
    // prints as lower-cased text. A drawer number that is not a number opens the same drawer as an
    // empty tag.
    const Caso casos[] = {
        {"</zera>", "1B 40 1B 32 1B 74 02"},
        {"</fn>", "1B 21 00"},
        {"</ce>", "1B 61 01"},
        {"</CE>", "1B 61 01"},
        {"</ae>", "1B 61 00"},
        {"</ad>", "1B 61 02"},
        {"<n>x</n>", "1B 21 08 78 1B 21 00"},
        {"<e>x</e>", "1B 21 20 78 1B 21 00"},
        {"</corte_total>", "1D 56 00"},
        {"</corte_parcial>", "1D 56 01"},
        {"</abre_gaveta>", "1B 70 00 32 C8"},
        {"</beep>", "1B 28 41 05 00 61 64 01 32 32"},
        {"</reset>", "1B 40"},
        {"</lf>", "20 0A"},
        {"a</cr>b", "61 0D 62"},
        {"</fb>x</fa>", "1B 4D 01 78 1B 4D 00"},
        {"<in>x</in>", "1D 42 01 78 1D 42 00"},
        {"<i>x</i>", "78"},                   // italic is not supported
        {"<msi>123</msi>", "31 32 33"},       // printed as text
        {"<TOTAL>", "3C 74 6F 74 61 6C 3E"},  // unknown tags print lower-cased
        {"<abre_gaveta>2</abre_gaveta>", "1B 70 01 32 C8"},
        {"<abre_gaveta>x</abre_gaveta>", "1B 70 00 32 C8"},
        {"<mp>x</mp>", "1B 4C 78 1B 0C 1B 53"},
        {"<mp_pos>10,300</mp_pos>", "1B 24 0A 00 1D 24 2C 01"},
    };
    for (const Caso& c : casos) {
        // Each row gets a fresh printer, so no font or setting left by an earlier row changes its
        // bytes.
        ImpressoraTeste i;
        confere(i, c);
    }
}

// All fonts share one ESC ! byte. <e> then <n> sends 20 and then 28 (0x20 | 0x08), and closing one
// font keeps the others' bits.
TEST(TEscPosEpson, FontsThroughOneEscBang) {
    const Caso casos[] = {
        {"<e><n>", "1B 21 20 1B 21 28"},
        {"<n></e>", "1B 21 08 1B 21 08"},
        {"<c><n></c>", "1B 21 01 1B 21 09 1B 21 08"},
        {"<in><n>", "1D 42 01 1B 21 08 1D 42 01"},
        {"<a><s>", "1B 21 10 1B 21 90"},
        {"<n></fn><e>", "1B 21 08 1B 21 00 1B 21 20"},
    };
    for (const Caso& c : casos) {
        ImpressoraTeste i;
        confere(i, c);
    }
}

TEST(TEscPosEpson, RuledLinesAndAlignmentFollowTheFont) {
    ImpressoraTeste i;
    // A normal line is 48 columns. The expanded font halves that to 24 dashes, and the condensed
    // font takes 64.
    EXPECT_EQ(i.Imprime({"<e></linha_simples></e>"}),
              H("1B 21 20") + QByteArray(24, '-') + H("1B 21 00"));
    EXPECT_EQ(i.Imprime({"<c></linha_dupla></c>"}),
              H("1B 21 01") + QByteArray(64, '=') + H("1B 21 00"));
    // Centring 3 characters in 48 leaves 45 spaces, split 22 before and 23 after. Text longer than
    // 48 is cut to 48.
    EXPECT_EQ(i.Imprime({"<ce>abc</ce>"}), QByteArray(22, ' ') + "abc" + QByteArray(23, ' '));
    EXPECT_EQ(i.Imprime({"<ad>abc</ad>"}), QByteArray(45, ' ') + "abc");
    EXPECT_EQ(i.Imprime({"<ae>abc</ae>"}), "abc" + QByteArray(45, ' '));
    EXPECT_EQ(i.Imprime({"<ae>" + QString(50, u'x') + "</ae>"}), QByteArray(48, 'x'));
}

TEST(TEscPosEpson, CutsAndFeeds) {
    // One printer for all steps, so each change to p holds for the steps after it.
    ImpressoraTeste i;
    i.p.LinhasEntreCupons = 2;
    // Two lines between receipts give two feeds before the cut. With CortaPapel off, only the
    // feeds are sent.
    EXPECT_EQ(EmHex(i.Imprime({"</corte_total>"})), EmHex(H("20 0A 20 0A 1D 56 00")));
    i.p.CortaPapel = false;
    EXPECT_EQ(EmHex(i.Imprime({"</corte_total>"})), EmHex(H("20 0A 20 0A")));
    i.p.CortaPapel = true;
    i.p.LinhasEntreCupons = 0;
    i.p.TipoCorte = TPosTipoCorte::ctParcial;
    // </corte> sends the cut chosen in TipoCorte.
    EXPECT_EQ(EmHex(i.Imprime({"</corte>"})), EmHex(H("1D 56 01")));
    i.p.LinhasEntreCupons = 1;
    EXPECT_EQ(EmHex(i.Imprime({"</pular_linhas>"})), EmHex(H("20 0A")));
}

TEST(TEscPosEpson, Barcodes) {
    // A short EAN-13 is padded with leading zeros to 12 digits (the 0C). Letters are dropped from
    // EAN-8 ("12a34" becomes 0001234). Code 39 keeps only "-CD 1" of its text. Code 128 starts
    // with {B unless it is code128a or the text already starts with {A. Code 128C pads an odd
    // count: 12345 becomes pairs 01 23 45, sent as 01 17 2D.
    const Caso casos[] = {
        {"<ean13>7891234567895</ean13>",
         "1D 77 02 1D 68 32 1D 48 00 1D 6B 43 0C 37 38 39 31 32 33 34 35 36 37 38 39"},
        {"<ean13>123</ean13>",
         "1D 77 02 1D 68 32 1D 48 00 1D 6B 43 0C 30 30 30 30 30 30 30 30 30 31 32 33"},
        {"<ean8>12a34</ean8>", "1D 77 02 1D 68 32 1D 48 00 1D 6B 44 07 30 30 30 31 32 33 34"},
        {"<upca>1</upca>",
         "1D 77 02 1D 68 32 1D 48 00 1D 6B 41 0B 30 30 30 30 30 30 30 30 30 30 31"},
        {"<upce>12x3</upce>", "1D 77 02 1D 68 32 1D 48 00 1D 6B 42 03 31 32 33"},
        {"<code39>ab-CD 1!</code39>", "1D 77 02 1D 68 32 1D 48 00 1D 6B 45 05 2D 43 44 20 31"},
        {"<inter>123</inter>", "1D 77 02 1D 68 32 1D 48 00 1D 6B 46 04 30 31 32 33"},
        {"<codabar>A12x:d</codabar>", "1D 77 02 1D 68 32 1D 48 00 1D 6B 47 05 41 31 32 3A 64"},
        {"<code93>AB</code93>", "1D 77 02 1D 68 32 1D 48 00 1D 6B 48 02 41 42"},
        {"<code128>AB</code128>", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 7B 42 41 42"},
        {"<code128b>AB</code128b>", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 7B 42 41 42"},
        {"<code128a>AB</code128a>", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 7B 41 41 42"},
        {"<code128>{AAB</code128>", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 04 7B 41 41 42"},
        {"<code128c>12345</code128c>", "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 05 7B 43 01 17 2D"},
        {"<std>12a3</std>", "31 32 33"},
        {"<code11>12-3</code11>", "31 32 33"},
    };
    for (const Caso& c : casos) {
        ImpressoraTeste i;
        confere(i, c);
    }
}

TEST(TEscPosEpson, BarcodeSettings) {
    ImpressoraTeste i;
    // A width of 5 goes out as 4, and a height of 300 as FF, the largest a byte holds.
    i.p.ConfigBarras.LarguraLinha = 5;
    i.p.ConfigBarras.Altura = 300;
    i.p.ConfigBarras.MostrarCodigo = true;
    EXPECT_EQ(EmHex(i.Imprime({"<code93>A</code93>"})),
              EmHex(H("1D 77 04 1D 68 FF 1D 48 02 1D 6B 48 01 41")));
    EXPECT_EQ(EmHex(i.Imprime({"<barra_largura>1</barra_largura><barra_altura>80</barra_altura>"
                               "<barra_mostrar>false</barra_mostrar><code93>A</code93>"})),
              EmHex(H("1D 77 01 1D 68 50 1D 48 00 1D 6B 48 01 41")));
    // Barcode tags change the settings themselves, so the height stays 80 after the print.
    EXPECT_EQ(i.p.ConfigBarras.Altura, 80);
}

TEST(TEscPosEpson, QrCode) {
    ImpressoraTeste i;
    // The data command's length is the text plus 3: ten digits give 0D, and "A" gives 04.
    EXPECT_EQ(EmHex(i.Imprime({"<qrcode>0123456789</qrcode>"})),
              EmHex(H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30"
                      " 1D 28 6B 0D 00 31 50 30 30 31 32 33 34 35 36 37 38 39"
                      " 1D 28 6B 03 00 31 51 30")));
    // A type of 9 still sends the model byte 32. A width of 0 goes out as 01, and error level 3 as
    // 33.
    EXPECT_EQ(EmHex(i.Imprime({"<qrcode_tipo>9</qrcode_tipo><qrcode_largura>0</qrcode_largura>"
                               "<qrcode_error>3</qrcode_error><qrcode>A</qrcode>"})),
              EmHex(H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 01 1D 28 6B 03 00 31 45 33"
                      " 1D 28 6B 04 00 31 50 30 41 1D 28 6B 03 00 31 51 30")));
}

TEST(TEscPosEpson, CodePageAndLineSpacingOfTheInitialisation) {
    // UTF-8 and no code page send no code-table command. A line spacing of 30 replaces 1B 32 with
    // 1B 33 1E.
    const std::tuple<TPosPaginaCodigo, int, const char*> casos[] = {
        {TPosPaginaCodigo::pc850, 0, "1B 40 1B 32 1B 74 02"},
        {TPosPaginaCodigo::pc437, 0, "1B 40 1B 32 1B 74 00"},
        {TPosPaginaCodigo::pc852, 0, "1B 40 1B 32 1B 74 12"},
        {TPosPaginaCodigo::pc860, 0, "1B 40 1B 32 1B 74 03"},
        {TPosPaginaCodigo::pc1252, 0, "1B 40 1B 32 1B 74 10"},
        {TPosPaginaCodigo::pcUTF8, 0, "1B 40 1B 32"},
        {TPosPaginaCodigo::pcNone, 0, "1B 40 1B 32"},
        {TPosPaginaCodigo::pc850, 30, "1B 40 1B 33 1E 1B 74 02"},
    };
    for (const auto& [pagina, espaco, bytes] : casos) {
        ImpressoraTeste i;
        i.p.PaginaDeCodigo = pagina;
        i.p.EspacoEntreLinhas = static_cast<uint8_t>(espaco);
        EXPECT_EQ(EmHex(i.Imprime({"</zera>"})), EmHex(H(bytes))) << bytes;
    }
}

TEST(TEscPosEpson, StoredLogo) {
    ImpressoraTeste i;
    // With no tags, the key codes 20 20 and factors 1 1 are sent.
    EXPECT_EQ(EmHex(i.Imprime({"</logo>"})), EmHex(H("1D 28 4C 06 00 30 45 20 20 01 01")));
    EXPECT_EQ(EmHex(i.Imprime({"<logo_kc1>48</logo_kc1><logo_kc2>49</logo_kc2>"
                               "<logo_fatorx>2</logo_fatorx></logo>"})),
              EmHex(H("1D 28 4C 06 00 30 45 30 31 02 01")));
    // With logo_imprimir at 0, nothing is printed at all.
    EXPECT_EQ(EmHex(i.Imprime({"<logo_imprimir>0</logo_imprimir></logo>"})), "");
    i.p.ConfigLogo = {};
    i.p.ConfigLogo.KeyCode1 = '1';
    i.p.ConfigLogo.KeyCode2 = 0;
    i.p.ConfigLogo.FatorY = 2;
    // With KeyCode2 at 0 the shorter 1C 70 form is used, taking KeyCode1 and FatorY.
    EXPECT_EQ(EmHex(i.Imprime({"</logo>"})), EmHex(H("1C 70 01 02")));
    i.p.ConfigLogo.KeyCode2 = 200;
    try {
        i.Imprime({"</logo>"});
        FAIL() << "key code 200 accepted";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Mensagem(), "KeyCode2 deve estar entre 32 a 126");
    }
    // A print that throws leaves nothing in the buffer.
    EXPECT_EQ(i.p.Buffer.Count(), 0);
}

TEST(TEscPosEpson, PicturesFromZerosAndOnes) {
    ImpressoraTeste i;
    // 10 x 2 dots: raster rows of two bytes.
    EXPECT_EQ(EmHex(i.Imprime({"<bmp>1000000001\n0100000000</bmp>"})),
              EmHex(H("1D 28 4C 0E 00 30 70 30 01 01 31 0A 00 02 00 80 40 40 00"
                      " 1D 28 4C 02 00 30 32")));
    // With KeyCode2 at 0, pictures go in bands of 24 dots, three bytes a column. The two lit dots
    // of "1100000000" give 80 00 00 twice, over 10 columns.
    i.p.ConfigLogo.KeyCode2 = 0;  // older printers: ESC * bands of 24 dots
    const QByteArray bandas = i.Imprime({"<bmp>1100000000</bmp>"});
    EXPECT_EQ(EmHex(bandas.left(8)), EmHex(H("1B 33 10 1B 2A 21 0A 00")));
    EXPECT_EQ(EmHex(bandas.mid(8, 6)), EmHex(H("80 00 00 80 00 00")));
    EXPECT_EQ(EmHex(bandas.right(3)), EmHex(H("0A 1B 32")));
    try {
        i.Imprime({"<bmp>/nao/existe.bmp</bmp>"});
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Mensagem(), "Arquivo: /nao/existe.bmp não encontrado");
    }
    // Base64 that decodes to no picture prints nothing and raises no error.
    EXPECT_EQ(i.Imprime({"<bmp>QUJD</bmp>"}), "");  // Base64 that is no picture prints nothing
}

}  // namespace
