/*
 * Checks the bytes that each printer dialect sends for the document tags: reset, font, alignment,
 * cut, drawer, barcode, QR code, code page, logo and bitmap. Most tests are tables of model, tag
 * text and expected hex. Each row runs through a fresh ImpressoraTeste and is compared through
 * EmHex, with the model name added to the failure message. The later tests connect TPosPrinter to
 * ImpressoraTcpFalsa, which answers given command bytes with scripted replies. They cover the
 * Daruma configuration handshake at activation, status decoding for each dialect and the
 * information strings built from the replies.
 */
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/models/esc_daruma.h"
#include "support/impressora_tcp_falsa.h"
#include "support/impressora_teste.h"

#include <gtest/gtest.h>

namespace {

using M = TPosPrinterModelo;

// One table row: the model under test, the tag text given to Imprime, and the whole expected
// output written as hex pairs.
struct Linha {
    M modelo;
    const char* tag;
    const char* bytes;
};

// The configuration block the Daruma model is expected to send. It is shared by the reset row and
// by the column test, where it comes before the first printed byte on a port that cannot configure
// the printer.
const char* kConfigDaruma =
    "1B C6 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 58 "
    "58 58 31 58 58 58 58 58 58 58 58 58";

TEST(ModelosDeImpressora, TagsOfTheDocuments) {
    // Built at run time because it puts kConfigDaruma between the reset prefix and suffix. It must
    // outlive the table, since the row keeps only its c_str pointer.
    const std::string zeraDaruma = std::string("1B 40 ") + kConfigDaruma + " 1B 32";
    // Rows that join several tags check that their bytes follow in tag order with nothing in
    // between. The empty expectation in the EpsonP2 row means both cut and drawer tags produce no
    // bytes for that model.
    const Linha tabela[] = {
        {M::ppEscBematech, "</zera>", "1B 40 1D F9 20 00 1B 32 1B 74 02"},
        {M::ppEscBematech, "</fn>", "1B 21 00 1B 48 1B 35"},
        {M::ppEscBematech, "</ce></ae>", "1B 61 01 1B 61 00"},
        {M::ppEscBematech, "<n></n></e>", "1B 45 1B 46 1B 57 00"},
        {M::ppEscBematech, "</corte_total>", "1B 77"},
        {M::ppEscBematech, "</abre_gaveta>", "1B 76 C8"},
        {M::ppEscVox, "</zera>", "1B 40 1D F9 20 00 1B 32 1B 74 02"},
        {M::ppEscVox, "</fn></ce><n></n></e>",
         "1B 21 00 1B 48 1B 35 1B 61 01 1B 45 1B 46 1B 57 00"},
        {M::ppEscVox, "</corte_total>", "1B 77"},
        {M::ppEscVox, "</abre_gaveta>", "1B 76 6E C8"},
        {M::ppEscDaruma, "</zera>", zeraDaruma.c_str()},
        {M::ppEscDaruma, "</fn>", "1B 21 00 12"},
        {M::ppEscDaruma, "</ce></ae>", "1B 6A 01 1B 6A 00"},
        {M::ppEscDaruma, "<n></n></e>", "1B 45 1B 46 1B 57 00"},
        {M::ppEscDaruma, "</corte_total>", "1B 6D"},
        {M::ppEscDaruma, "</abre_gaveta>", "1B 70"},
        {M::ppEscEpsonP2, "</zera>", "1B 40 0F 1B 32"},
        {M::ppEscEpsonP2, "</fn></ce></ae>", "0F"},
        {M::ppEscEpsonP2, "<n></n></e>", "1B 47 1B 48 1B 57 30"},
        {M::ppEscEpsonP2, "</corte_total></abre_gaveta>", ""},
        {M::ppEscPosStar, "</zera>", "1B 40 1B 32 1C 2E 1B 74 02"},
        {M::ppEscPosStar, "</abre_gaveta>", "10 14 01 00 06"},
        {M::ppEscSunmi, "</zera>", "1B 40 1B 4D 00 1B 32 1C 2E 1B 74 02"},
        {M::ppCustomPos, "</corte_total>", "1B 69"},
        {M::ppEscZJiang, "</corte_total>", "1D 56 01"},
    };
    // A new printer for each row, so font or alignment state left by one row cannot change the
    // bytes of the next.
    for (const Linha& l : tabela) {
        ImpressoraTeste i(l.modelo);
        EXPECT_EQ(EmHex(i.Imprime({l.tag})), EmHex(H(l.bytes)))
            << NomesModelos().at(int(l.modelo)).toStdString() << " " << l.tag;
    }
    // The models built on ESC/POS send its bytes for the rest of the documents' tags.
    for (M m : {M::ppEscDiebold, M::ppCustomPos, M::ppEscPosStar, M::ppEscZJiang, M::ppEscGPrinter,
                M::ppEscDatecs, M::ppEscSunmi}) {
        ImpressoraTeste i(m);
        EXPECT_EQ(
            EmHex(i.Imprime({"</fn></ce></ae><n></n></e></linha_simples>"})),
            EmHex(H("1B 21 00 1B 61 01 1B 61 00 1B 21 08 1B 21 00 1B 21 00") + QByteArray(48, '-')))
            << NomesModelos().at(int(m)).toStdString();
    }
    // These models share one drawer pulse sequence. ppEscPosStar is left out because its table row
    // above expects a different sequence.
    for (M m : {M::ppEscDiebold, M::ppEscGPrinter, M::ppEscDatecs, M::ppEscZJiang, M::ppCustomPos,
                M::ppEscSunmi}) {
        ImpressoraTeste i(m);
        EXPECT_EQ(EmHex(i.Imprime({"</abre_gaveta>"})), EmHex(H("1B 70 00 32 C8")));
    }
}

TEST(ModelosDeImpressora, Barcodes) {
    // The byte after the barcode type is the data length: ten letters give 0A and twelve EAN-13
    // digits give 0C. Rows for a type the model lacks (code128c on Bematech, upce on Daruma)
    // expect only the content as plain characters.
    const Linha tabela[] = {
        // Code 128 without the subset prefix, k = the data length.
        {M::ppEscBematech, "<code128>ABCDEFGHIJ</code128>",
         "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 0A 41 42 43 44 45 46 47 48 49 4A"},
        {M::ppEscDiebold, "<code128a>ABCDEFGHIJ</code128a>",
         "1D 77 02 1D 68 32 1D 48 00 1D 6B 49 0A 41 42 43 44 45 46 47 48 49 4A"},
        {M::ppEscVox, "<ean13>789123456789</ean13>",
         "1D 77 02 1D 68 32 1D 48 00 1D 6B 43 0C 37 38 39 31 32 33 34 35 36 37 38 39"},
        {M::ppEscBematech, "<code128c>1234</code128c>", "31 32 33 34"},  // unsupported
        {M::ppEscDaruma, "<ean13>789123456789</ean13>",
         "1B 62 01 02 32 00 37 38 39 31 32 33 34 35 36 37 38 39 00"},
        {M::ppEscDaruma, "<code39>AB</code39>", "1B 62 06 02 32 00 41 42 00"},
        {M::ppEscDaruma, "<upce>123</upce>", "31 32 33"},
        {M::ppEscEpsonP2, "<ean13>1</ean13><qrcode>X</qrcode><ce>c</ce>",
         "31 58 63"},  // content as plain text, no padding
    };
    for (const Linha& l : tabela) {
        ImpressoraTeste i(l.modelo);
        EXPECT_EQ(EmHex(i.Imprime({l.tag})), EmHex(H(l.bytes))) << l.tag;
    }
    // Unlike the table rows, ConfigBarras is changed before printing. The expected Daruma header
    // therefore differs from the default code39 and ean13 rows, while the data and the trailing 00
    // keep the same layout.
    ImpressoraTeste daruma(M::ppEscDaruma);
    daruma.p.ConfigBarras = {true, 9, 20, 0};
    EXPECT_EQ(EmHex(daruma.Imprime({"<code93>A</code93>"})), EmHex(H("1B 62 07 05 32 01 41 00")));
}

TEST(ModelosDeImpressora, QrCodesOfEachLayout) {
    // Every model has its own QR layout. The two Diebold rows show that centring first changes a
    // parameter byte of the first command, not only adds the alignment prefix. The ZJiang and
    // Datecs rows send a width or error tag before the code.
    const Linha tabela[] = {
        {M::ppEscBematech, "<qrcode>AB</qrcode>", "1D 6B 51 00 08 00 01 02 00 41 42"},
        {M::ppEscVox, "<qrcode>AB</qrcode>", "1D 6F 00 04 00 02 1D 6B 0B 4C 41 2C 41 42 00"},
        {M::ppEscDaruma, "<qrcode>AB</qrcode>", "1B 81 04 00 04 00 41 42"},
        {M::ppEscDiebold, "<qrcode>AB</qrcode>",
         "1B 28 6B 03 00 31 42 30 1B 28 6B 03 00 31 43 04 1B 28 6B 03 00 31 45 30 "
         "1B 28 6B 05 00 31 50 30 41 42 1B 28 6B 03 00 31 51 30"},
        {M::ppEscDiebold, "</ce><qrcode>A</qrcode>",
         "1B 61 01 1B 28 6B 03 00 31 42 31 1B 28 6B 03 00 31 43 04 1B 28 6B 03 00 31 45 30 "
         "1B 28 6B 04 00 31 50 30 41 1B 28 6B 03 00 31 51 30"},
        {M::ppCustomPos, "<qrcode>AB</qrcode>",
         "1D 28 6B 03 00 31 41 00 1D 28 6B 03 00 31 42 04 1D 28 6B 03 00 31 45 00 "
         "1D 28 6B 05 00 31 50 31 41 42 1D 28 6B 03 00 31 51 31"},
        {M::ppEscZJiang, "<qrcode_largura>12</qrcode_largura><qrcode>AB</qrcode>",
         "1B 5A 00 4C 08 02 00 41 42"},
        {M::ppEscDatecs, "<qrcode_error>3</qrcode_error><qrcode>AB</qrcode>",
         "1D 53 00 1D 51 06 04 04 02 00 41 42"},
        {M::ppEscSunmi, "<qrcode>AB</qrcode>",
         "1D 28 6B 04 00 31 41 00 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 "
         "1D 28 6B 05 00 31 50 30 41 42 1D 28 6B 03 00 31 51 30"},
        {M::ppEscPosStar, "<qrcode>AB</qrcode>",
         "1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 31 45 30 "
         "1D 28 6B 05 00 31 50 30 41 42 1D 28 6B 03 00 31 51 30"},
    };
    for (const Linha& l : tabela) {
        ImpressoraTeste i(l.modelo);
        EXPECT_EQ(EmHex(i.Imprime({l.tag})), EmHex(H(l.bytes)))
            << NomesModelos().at(int(l.modelo)).toStdString() << " " << l.tag;
    }
    // A 300-byte payload with module width 2 is checked through its first six bytes only. The
    // header is all that changes, and 300 does not fit one byte.
    ImpressoraTeste daruma(M::ppEscDaruma);
    daruma.p.ConfigQRCode.SetLarguraModulo(2);
    const QByteArray longo(300, 'x');
    EXPECT_EQ(EmHex(daruma.Imprime({"<qrcode>" + QString(longo) + "</qrcode>"}).left(6)),
              EmHex(H("1B 81 2E 01 03 4D")));
}

TEST(ModelosDeImpressora, CodePagesAndDrawers) {
    // The same reset tag under different code pages. Bematech with pc1252 and PosStar with pcUTF8
    // end without a code page command, while Sunmi with pc1252 still sends one.
    const std::tuple<M, TPosPaginaCodigo, const char*> paginas[] = {
        {M::ppEscBematech, TPosPaginaCodigo::pc437, "1B 40 1D F9 20 00 1B 32 1B 74 03"},
        {M::ppEscBematech, TPosPaginaCodigo::pc860, "1B 40 1D F9 20 00 1B 32 1B 74 04"},
        {M::ppEscBematech, TPosPaginaCodigo::pcUTF8, "1B 40 1D F9 20 00 1B 32 1B 74 08"},
        {M::ppEscBematech, TPosPaginaCodigo::pc1252, "1B 40 1D F9 20 00 1B 32"},
        {M::ppEscPosStar, TPosPaginaCodigo::pcUTF8, "1B 40 1B 32 1C 2E"},
        {M::ppEscSunmi, TPosPaginaCodigo::pc1252, "1B 40 1B 4D 00 1B 32 1C 2E 1B 74 10"},
    };
    for (const auto& [m, pagina, bytes] : paginas) {
        ImpressoraTeste i(m);
        i.p.PaginaDeCodigo = pagina;
        EXPECT_EQ(EmHex(i.Imprime({"</zera>"})), EmHex(H(bytes))) << bytes;
    }
    // Bematech picks a different command for drawer 2, while Daruma sends the same bytes whatever
    // the number.
    const std::tuple<M, int, const char*> gavetas[] = {
        {M::ppEscBematech, 1, "1B 76 C8"},      {M::ppEscBematech, 2, "1B 80 C8"},
        {M::ppEscVox, 2, "1B 76 6E C8"},        {M::ppEscDaruma, 2, "1B 70"},
        {M::ppEscPosStar, 2, "10 14 01 01 06"},
    };
    for (const auto& [m, numero, bytes] : gavetas) {
        ImpressoraTeste i(m);
        // With the inverted signal, Bematech drawer 1 expects the same bytes as the default table
        // row, and PosStar drawer 2 differs from its default row in one byte.
        i.p.ConfigGaveta.SinalInvertido = true;
        // AbrirGaveta is called directly rather than through a tag, so the output is read back
        // with Enviado.
        i.p.AbrirGaveta(numero);
        EXPECT_EQ(EmHex(i.Enviado()), EmHex(H(bytes))) << bytes;
    }
}

TEST(ModelosDeImpressora, FontsOfTheDialects) {
    // Each row depends on the font state the earlier tags left. For Sunmi <c><n>, the second
    // command carries 09: the 08 that <n> sends alone in the ESC/POS test is added to the 01
    // already on. CustomPos <i><n></i> goes 40, 48, then back to 08 in the same way.
    const Linha tabela[] = {
        {M::ppEscSunmi, "</fb></fa>", "1B 21 01 1B 21 00"},
        {M::ppEscSunmi, "<c><n>", "1B 21 01 1B 21 09"},
        {M::ppCustomPos, "<i><n></i>", "1B 21 40 1B 21 48 1B 21 08"},
        {M::ppEscDiebold, "<i><n></i>", "1B 34 1B 21 08 1B 34 1B 35"},
        {M::ppEscDaruma, "<c><a><i>", "1B 0F 1B 77 01 1B 34 01"},
        {M::ppEscBematech, "<c></c><a>", "1B 0F 1B 48 1B 64 01"},
    };
    for (const Linha& l : tabela) {
        ImpressoraTeste i(l.modelo);
        EXPECT_EQ(EmHex(i.Imprime({l.tag})), EmHex(H(l.bytes))) << l.tag;
    }
}

TEST(ModelosDeImpressora, LogoRulesAndMessages) {
    for (M m : {M::ppEscZJiang, M::ppEscDatecs, M::ppCustomPos}) {
        ImpressoraTeste i(m);
        // The refusal message names the model through ModeloStr, except CustomPos, which is
        // reported as "Custom".
        const QString esperado = m == M::ppCustomPos ? "Custom" : i.p.PosPrinter().ModeloStr;
        EXPECT_EQ(MensagemDoDriver([&] { i.Imprime({"</logo>"}); }),
                  esperado + " apenas aceitas KeyCode1=1, KeyCode2=0");
        // A refused logo leaves nothing in the buffer, so the failed job's text is not kept for
        // later.
        EXPECT_EQ(i.p.Buffer.Count(), 0);
        // Once the key codes are the only pair these models accept, the same tag prints the logo
        // command.
        i.p.ConfigLogo.KeyCode1 = 1;
        i.p.ConfigLogo.KeyCode2 = 0;
        EXPECT_EQ(EmHex(i.Imprime({"</logo>"})), EmHex(H("1C 70 01 00")));
    }
    ImpressoraTeste bematech(M::ppEscBematech);
    EXPECT_EQ(EmHex(bematech.Imprime({"</logo>"})), EmHex(H("1C 70 01 00")));  // "  " is no number
    // Key codes set as the characters '1' and '2' are read as the number 12, which is why 0C
    // appears in the expected command.
    bematech.p.ConfigLogo.KeyCode1 = '1';
    bematech.p.ConfigLogo.KeyCode2 = '2';
    bematech.p.ConfigLogo.FatorX = 2;
    EXPECT_EQ(EmHex(bematech.Imprime({"</logo>"})), EmHex(H("1C 70 0C 01")));
    // Printing with key code 12 works on Bematech, but erasing still demands the 1 and 0 pair.
    EXPECT_EQ(MensagemDoDriver([&] { bematech.p.PosPrinter().ComandoApagarLogo(); }),
              "Bematech apenas aceitas KeyCode1=1, KeyCode2=0");
    ImpressoraTeste custom(M::ppCustomPos);
    EXPECT_EQ(MensagemDoDriver([&] { custom.p.PosPrinter().ComandoApagarLogo(); }),
              "Comando ApagarLogo ainda não suportado na CustomPos");
    ImpressoraTeste diebold(M::ppEscDiebold);
    diebold.p.ConfigLogo.KeyCode1 = '4';
    diebold.p.ConfigLogo.KeyCode2 = '2';
    EXPECT_EQ(EmHex(diebold.Imprime({"</logo>"})), EmHex(H("1D 30 39 09")));
    ImpressoraTeste daruma(M::ppEscDaruma);
    EXPECT_EQ(EmHex(daruma.Imprime({"</logo>"})), EmHex(H("16 08 16 09")));
    ImpressoraTeste sunmi(M::ppEscSunmi);
    EXPECT_EQ(EmHex(sunmi.Imprime({"</logo>x"})), "78");  // unsupported: nothing
}

TEST(ModelosDeImpressora, PicturesInBands) {
    // Both models get the same band bytes for a ten-character bitmap row. They differ only at the
    // end, where Bematech adds 0A before the last command.
    ImpressoraTeste bematech(M::ppEscBematech);
    EXPECT_EQ(EmHex(bematech.Imprime({"<bmp>1000000000</bmp>"})),
              EmHex(H("1B 33 10 1B 2A 21 0A 00 80 00 00") + QByteArray(27, '\0') + H("0A 1B 32")));
    ImpressoraTeste star(M::ppEscPosStar);
    EXPECT_EQ(EmHex(star.Imprime({"<bmp>1000000000</bmp>"})),
              EmHex(H("1B 33 10 1B 2A 21 0A 00 80 00 00") + QByteArray(27, '\0') + H("1B 32")));
}

TEST(ModelosDeImpressora, DarumaColumnsAndConfiguration) {
    ImpressoraTeste usb(M::ppEscDaruma, false);  // a port that cannot configure the printer
    EXPECT_EQ(usb.p.ColunasFonteCondensada(), 57);
    // With no configuration possible at activation, the first print sends the whole kConfigDaruma
    // block ahead of the text.
    const QByteArray primeiro = usb.Imprime({"x"});
    EXPECT_EQ(EmHex(primeiro), EmHex(H(kConfigDaruma) + H("1B 32 78")));

    // Scripted replies to the three queries the Daruma activation sends before it writes its
    // configuration.
    ImpressoraTcpFalsa falsa;
    falsa.Responde(H("1B C7"), "1.00\r");
    falsa.Responde(H("1B C3"), "30000\r");
    falsa.Responde(H("1B E5"), QByteArray("00000000100100000000000000000000000000002\r"));
    TPosPrinter p;
    p.SetModelo(M::ppEscDaruma);
    p.SetPorta(falsa.NomePorta());
    p.Ativar();
    EXPECT_EQ(p.ColunasFonteNormal, 52);
    EXPECT_EQ(p.ColunasFonteCondensada(), 69);  // 52 / 0,75 with a model above 20000
    const QByteArray recebido = falsa.Recebido();
    // During activation the configuration went out with '0' after 30 filler bytes, and the
    // expected text there differs from kConfigDaruma.
    EXPECT_TRUE(recebido.contains(H("1B C6") + QByteArray(30, 'X') + "0" + QByteArray(9, 'X')));
    falsa.LimpaRecebido();
    p.Imprimir("y");
    EXPECT_EQ(EmHex(falsa.Recebido()), EmHex(H("1B 32 79")));  // configured: no command again
}

// Each status call builds a new printer on the fake's port with a 100 ms timeout, so an unanswered
// command ends quickly. The fake outlives those printers, so replies set earlier in a test stay in
// force.
class StatusDosModelos : public testing::Test {
protected:
    TPosPrinterStatus status(M modelo) {
        TPosPrinter p;
        p.SetModelo(modelo);
        p.SetPorta(falsa.NomePorta());
        p.Device.SetTimeOutMilissegundos(100);
        p.Ativar();
        return p.LerStatusImpressora();
    }
    ImpressoraTcpFalsa falsa;
};

TEST_F(StatusDosModelos, RepliesOfEachDialect) {
    using S = TPosTipoStatus;
    falsa.Responde(H("1D F8 31"), H("08"));  // one byte only
    // A one-byte reply where the next case gives five bytes is reported as stErroLeitura rather
    // than as partly decoded flags.
    EXPECT_TRUE(status(M::ppEscBematech).Contem(S::stErroLeitura));
    falsa.Responde(H("1D F8 31"), H("08 94 00 00 00"));
    EXPECT_EQ(status(M::ppEscBematech), TPosPrinterStatus({S::stOffLine, S::stSemPapel}));

    falsa.Responde(H("05"), H("13"));
    EXPECT_EQ(status(M::ppEscVox),
              TPosPrinterStatus({S::stSemPapel, S::stTampaAberta, S::stPoucoPapel}));

    // Daruma needs replies to two status commands, and also to the queries its activation sends.
    falsa.Responde(H("05"), H("31"));
    falsa.Responde(H("1D 05"), H("91"));
    falsa.Responde(H("1B C7"), "1.00\r");  // read by the activation's configuration
    falsa.Responde(H("1B C3"), "700\r");
    falsa.Responde(H("1B E5"), "000000001000\r");
    EXPECT_EQ(status(M::ppEscDaruma), TPosPrinterStatus({S::stImprimindo, S::stSemPapel,
                                                         S::stPoucoPapel, S::stGavetaAberta}));

    // Neither reply for PosStar reports paper out, and only the low-paper flag is expected from
    // these two bytes.
    falsa.Responde(H("1D 72 01"), H("02"));
    falsa.Responde(H("1D 72 02"), H("00"));
    falsa.Responde(H("1D 49 41"), QByteArray("", 1));  // no information: no cheque reads
    EXPECT_EQ(status(M::ppEscPosStar), TPosPrinterStatus({S::stPoucoPapel}));
}

TEST_F(StatusDosModelos, InformationReads) {
    // Bematech information comes from three text queries plus the status reply, which supplies the
    // Guilhotina value.
    falsa.Responde(H("1D F9 27 00"), "MP-4200 TH");
    falsa.Responde(H("1D F9 27 01"), "4200123456");
    falsa.Responde(H("1D F9 27 03"), "1.5");
    falsa.Responde(H("1D F8 31"), H("00 90 00 00 00"));
    TPosPrinter bematech;
    bematech.SetModelo(M::ppEscBematech);
    bematech.SetPorta(falsa.NomePorta());
    bematech.Ativar();
    EXPECT_EQ(bematech.LerInfoImpressora(),
              "Modelo=MP-4200 TH\nSerial=4200123456\nFirmware=1.5\nGuilhotina=1");
    bematech.Desativar();  // the fake printer serves one connection at a time

    // The Sunmi replies end in a NUL, and the expected text shows it is dropped from each field.
    falsa.Responde(H("1D 49 41"), QByteArray("1.0\0", 4));
    falsa.Responde(H("1D 49 42"), QByteArray("SUNMI\0", 6));
    falsa.Responde(H("1D 49 43"), QByteArray("NT212\0", 6));
    falsa.Responde(H("1D 49 44"), QByteArray("N411\0", 5));
    TPosPrinter sunmi;
    sunmi.SetModelo(M::ppEscSunmi);
    sunmi.SetPorta(falsa.NomePorta());
    sunmi.Ativar();
    EXPECT_EQ(sunmi.LerInfoImpressora(),
              "Firmware=1.0\nFabricante=SUNMI\nModelo=NT212\nSerial=N411\nGuilhotina=1");
    sunmi.Desativar();

    // One Datecs reply gives both model and firmware. The padding between them is discarded, and
    // the firmware is expected as "1.2", not "1.20". The manufacturer name is not in any reply.
    falsa.Responde(H("1B 5A"), "DPP-250               1.20");
    falsa.Responde(H("1B 4E"), "SN77");
    TPosPrinter datecs;
    datecs.SetModelo(M::ppEscDatecs);
    datecs.SetPorta(falsa.NomePorta());
    datecs.Ativar();
    EXPECT_EQ(datecs.LerInfoImpressora(),
              "Fabricante=Datecs\nFirmware=1.2\nModelo=DPP-250\nSerial=SN77\nGuilhotina=0");
}

TEST_F(StatusDosModelos, AnEmptySerialReplyKeepsTheRestOfTheInformation) {
    falsa.Responde(H("1D 49 41"), QByteArray("1.0\0", 4));
    falsa.Responde(H("1D 49 42"), QByteArray("SUNMI\0", 6));
    falsa.Responde(H("1D 49 43"), QByteArray("NT212\0", 6));
    falsa.Responde(H("1D 49 44"), QByteArray("\0", 1));  // this printer has no serial number
    TPosPrinter sunmi;
    sunmi.SetModelo(M::ppEscSunmi);
    sunmi.SetPorta(falsa.NomePorta());
    // A longer timeout than the fixture's, so the empty serial reply is still read in time.
    sunmi.Device.SetTimeOutMilissegundos(300);
    sunmi.Ativar();
    const QString info = sunmi.LerInfoImpressora();
    // Only the fields before the serial are checked, so the test fixes that an empty reply keeps
    // them and nothing about the serial field itself.
    EXPECT_TRUE(info.startsWith("Firmware=1.0\nFabricante=SUNMI\nModelo=NT212"))
        << info.toStdString();
    sunmi.Desativar();
}

}  // namespace
