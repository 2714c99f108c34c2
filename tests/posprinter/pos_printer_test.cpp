/*
 * Checks TPosPrinter through the ImpressoraTeste helper, which captures the bytes a job sends so
 * each test can compare them, shown as hex, with an expected ESC/POS sequence. The tests cover
 * construction defaults, how a job joins buffered lines and converts text to the chosen code page,
 * the initialisation put before the first send, buffer flushing, the command log written to
 * ArqLOG, and file ports. Enviado returns what was captured and empties the capture, so each
 * expectation sees only the steps since the previous read.
 */
#include "posprinter/comum/pos_printer_exception.h"
#include "support/impressora_teste.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(TPosPrinter, ConstructionValues) {
    TPosPrinter p;
    EXPECT_EQ(p.Modelo(), TPosPrinterModelo::ppTexto);
    EXPECT_EQ(p.PaginaDeCodigo, TPosPaginaCodigo::pc850);
    EXPECT_EQ(p.Device.TimeOutMilissegundos(), 300);
    EXPECT_EQ(p.ConfigQRCode.Tipo(), 2);
    EXPECT_EQ(p.ConfigQRCode.LarguraModulo(), 4);
    EXPECT_EQ(p.ConfigGaveta.TempoOFF, 200);
    EXPECT_TRUE(p.CortaPapel);
    EXPECT_TRUE(p.TraduzirTags());
    EXPECT_EQ(p.Colunas(), 48);
    EXPECT_EQ(p.ColunasFonteCondensada(), 48);  // text only: every font the same width
    // Switching to an ESC/POS model gives the fonts different widths: 64 columns condensed and 24
    // expanded, against 48 normal.
    p.SetModelo(TPosPrinterModelo::ppEscPosEpson);
    EXPECT_EQ(p.ColunasFonteCondensada(), 64);
    EXPECT_EQ(p.ColunasFonteExpandida(), 24);
    // ppExterno needs an external model assigned first; without one SetModelo throws, and FAIL
    // catches the case where it does not.
    try {
        p.SetModelo(TPosPrinterModelo::ppExterno);
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Mensagem(), "Nenhum Modelo Externo atribuído");
    }
}

TEST(TPosPrinter, JobJoinsLinesConvertsTheCodePageAndFoldsLineBreaks) {
    ImpressoraTeste i;
    // Lines are joined with LF, and both CRLF and a lone CR become LF; in code page 850 ç is 87
    // and ã is C6, so "Ação" sends 41 87 C6 6F.
    EXPECT_EQ(EmHex(i.Imprime({"Ação", "b\r\nc\rd"})), EmHex(H("41 87 C6 6F 0A 62 0A 63 0A 64")));
    i.p.PaginaDeCodigo = TPosPaginaCodigo::pcNone;
    // pcNone reduces accented letters to the plain letter, and ª, which has none, becomes a space,
    // hence the two trailing spaces.
    EXPECT_EQ(i.Imprime({"Ação É ü ç ª"}), "Acao E u c  ");
    i.p.PaginaDeCodigo = TPosPaginaCodigo::pcUTF8;
    // pcUTF8 sends the UTF-8 bytes unchanged: C3 A7 for ç and E2 82 AC for €.
    EXPECT_EQ(EmHex(i.Imprime({"ç€"})), EmHex(H("C3 A7 E2 82 AC")));
    i.p.PaginaDeCodigo = TPosPaginaCodigo::pc850;
    EXPECT_EQ(i.Imprime({"€ 日本"}), "? ??");  // what the pages lack becomes "?"
}

TEST(TPosPrinter, ImprimirArguments) {
    ImpressoraTeste i;
    i.p.Buffer.Add("a");
    // The buffered "a" and the string "b" go out as one job ending in a line feed, once for each
    // of the two copies.
    i.p.Imprimir("b", true, true, true, 2);
    EXPECT_EQ(i.enviados, QList<QByteArray>({"ab\n", "ab\n"}));  // AString follows the lines
    i.enviados.clear();
    // With the three flags false the text goes out as given: the tag stays undecoded and no line
    // feed is added.
    i.p.Imprimir("<n>x", false, false, false, 1);
    EXPECT_EQ(i.Enviado(), "<n>x");
    i.p.Imprimir("", false, true, true, 1);  // nothing to send
    // Zero copies sends nothing either, so both calls leave the capture empty.
    i.p.Imprimir("x", false, true, true, 0);
    EXPECT_TRUE(i.enviados.isEmpty());
    i.p.ImprimirLinha("<n>");
    // ImprimirLinha decodes the tag and ends the line with 0A, giving the tag's three-byte command
    // followed by the feed.
    EXPECT_EQ(EmHex(i.Enviado()), EmHex(H("1B 21 08 0A")));
}

TEST(TPosPrinter, InitialisationBeforeTheFirstSend) {
    ImpressoraTeste i(TPosPrinterModelo::ppEscPosEpson, false);
    // The first job on an ESC/POS model is prefixed with ESC 2 and ESC t 02 (default spacing, code
    // page 850); after that Inicializada stays true and later jobs carry no prefix.
    EXPECT_EQ(EmHex(i.Imprime({"x"})), EmHex(H("1B 32 1B 74 02 78")));
    EXPECT_TRUE(i.p.Inicializada);
    EXPECT_EQ(EmHex(i.Imprime({"y"})), EmHex(H("79")));

    ImpressoraTeste zera(TPosPrinterModelo::ppEscPosEpson, false);
    // A job opening with </zera> sends ESC @ followed by the initialisation, so the sequence
    // appears only once; 0A then separates the tag's line from "x".
    EXPECT_EQ(EmHex(zera.Imprime({"</zera>", "x"})), EmHex(H("1B 40 1B 32 1B 74 02 0A 78")));

    ImpressoraTeste cmd(TPosPrinterModelo::ppEscPosEpson, false);
    // A raw command goes out untouched and does not count as initialising the printer.
    cmd.p.ImprimirCmd(H("1B 40"));
    EXPECT_EQ(EmHex(cmd.Enviado()), EmHex(H("1B 40")));
    EXPECT_FALSE(cmd.p.Inicializada);
    cmd.p.Reset();
    EXPECT_FALSE(cmd.p.Inicializada);
    // Zerar leaves the printer initialised: the captured bytes end with the same sequence sent
    // before a first job.
    cmd.p.Zerar();
    EXPECT_EQ(EmHex(cmd.Enviado()), EmHex(H("1B 40 1B 40 1B 32 1B 74 02")));
    EXPECT_TRUE(cmd.p.Inicializada);
}

TEST(TPosPrinter, BufferFlushesWhenFull) {
    ImpressoraTeste i;
    i.p.LinhasBuffer = 2;
    i.p.Buffer.Add("1");
    i.p.Buffer.Add("2");
    EXPECT_TRUE(i.enviados.isEmpty());
    // With LinhasBuffer at 2, two lines stay buffered; the third flushes all three joined by LF,
    // with no trailing feed, and empties the buffer.
    i.p.Buffer.Add("3");
    EXPECT_EQ(i.Enviado(), "1\n2\n3");
    EXPECT_EQ(i.p.Buffer.Count(), 0);
}

TEST(TPosPrinter, FailedJobLeavesAnEmptyBuffer) {
    TPosPrinter p;
    p.Buffer.Add("x");
    try {
        // Printing while inactive throws, yet the buffered line is still discarded.
        p.Imprimir();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Mensagem(), "Não está Ativo");
    }
    EXPECT_EQ(p.Buffer.Count(), 0);
    p.ControlePorta = true;  // activates by itself, but the port has no name
    p.Buffer.Add("x");
    try {
        // Even when activation itself fails, the buffer is emptied before the exception leaves
        // Imprimir.
        p.Imprimir();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Mensagem(), "Porta não definida");
    }
    EXPECT_EQ(p.Buffer.Count(), 0);
}

TEST(TPosPrinter, DrawerAndCutCommands) {
    ImpressoraTeste i;
    i.p.ConfigGaveta.SinalInvertido = true;  // does not change the command
    i.p.AbrirGaveta(2);
    // The last byte, C8, is 200, the TempoOFF default checked in ConstructionValues.
    EXPECT_EQ(EmHex(i.Enviado()), EmHex(H("1B 70 01 32 C8")));
    i.p.Buffer.Add("fim");
    // Cutting first flushes the buffered "fim", with no line feed, then sends the cut command 1D
    // 56 01.
    i.p.CortarPapel(true);
    EXPECT_EQ(EmHex(i.Enviado()), EmHex(H("66 69 6D 1D 56 01")));
    i.p.LinhasEntreCupons = 3;
    // Each of the LinhasEntreCupons lines is a space and a LF, so 3 gives three pairs.
    i.p.PularLinhas();
    EXPECT_EQ(EmHex(i.Enviado()), EmHex(H("20 0A 20 0A 20 0A")));
}

TEST(TPosPrinter, CommandLogFormat) {
    QTemporaryDir pasta;
    ImpressoraTeste i;
    // The log goes to a file inside a temporary folder, which is removed when the test ends.
    i.p.ArqLOG = pasta.filePath("pos.log");
    i.Imprime({"</ce>Á"});
    QFile log(i.p.ArqLOG);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = log.readAll().split('\n');
    // Each log line may begin with a timestamp, so the lambda strips it before the lines are
    // compared.
    auto semTempo = [](const QByteArray& l) {
        // "-- dd/mm hh:nn:ss:zzz - " is 24 characters
        return l.startsWith("-- ") ? l.mid(24).trimmed() : l.trimmed();
    };
    QList<QByteArray> vistas;
    for (const auto& l : linhas) {
        vistas << semTempo(l);
    }
    EXPECT_TRUE(vistas.contains("Imprimir, Copias:1, DecodificarTags:SIM, TraduzirTags:SIM"));
    // Non-ASCII bytes are logged in decimal brackets: Á appears as 193 before conversion and as
    // 181, its code page 850 value, in the bytes sent.
    EXPECT_TRUE(vistas.contains("</ce>[193]"));
    EXPECT_TRUE(vistas.contains("TraduzirTag(</ce>) -> [ESC]a[SOH]"));
    EXPECT_TRUE(vistas.contains("OnEnviarStringDevice([ESC]a[SOH][181])"));
    // LegivelParaLog names the control bytes it knows, writes any other non-printable byte in
    // decimal and keeps printable ASCII as is.
    EXPECT_EQ(TPosPrinter::LegivelParaLog(H("00 04 09 1C 1D 7F 41")),
              "[NUL][4][TAB][FS][GS][127]A");
}

TEST(TPosPrinter, ActivationBlockInTheLog) {
    QTemporaryDir pasta;
    TPosPrinter p;
    p.SetModelo(TPosPrinterModelo::ppEscPosEpson);
    p.ArqLOG = pasta.filePath("pos.log");
    p.SetPorta("NULL");
    p.Ativar();
    p.Desativar();
    QFile log(p.ArqLOG);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray texto = log.readAll();
    // Activation writes a block that opens with a line of 80 dashes, uses CRLF line ends and lists
    // the model, timeout, port and port type.
    EXPECT_TRUE(texto.contains("\r\n" + QByteArray(80, '-') + "\r\nATIVAR - "));
    EXPECT_TRUE(
        texto.contains("\r\n  - Modelo.: EscPosEpson\r\n  - TimeOut: 300 milissegundos"
                       "\r\n  - Porta..: NULL\r\n  - Tipo...: Nenhum\r\n"));
    EXPECT_TRUE(texto.contains("DESATIVAR - "));
}

TEST(TPosPrinter, StatusOfAWriteOnlyPort) {
    QTemporaryDir pasta;
    TPosPrinter p;
    p.SetModelo(TPosPrinterModelo::ppEscPosEpson);
    // A FILE: port can only be written, so the status is just stApenasEscrita, while printing
    // still works.
    p.SetPorta("FILE:" + pasta.filePath("saida.bin"));
    p.VerificarImpressora = true;
    p.Ativar();
    EXPECT_EQ(p.LerStatusImpressora(), TPosPrinterStatus({TPosTipoStatus::stApenasEscrita}));
    p.Buffer.Add("ok");
    p.Imprimir();
    try {
        // Reading printer information needs a port that reads back, so on a file port it throws,
        // naming the device type.
        p.LerInfoImpressora();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Mensagem(), "Leitura de Informações não disponível na porta: dtFile");
    }
    // Whether there is a cutter cannot be read either, and this is reported as -1 rather than as
    // an exception.
    EXPECT_EQ(p.TemGuilhotina(), -1);
}

// A file port is a roll of paper put in when the port opens: every job of the session is appended
// to it, and the next opening (the register started again, "Ativar", a new port) empties it.
TEST(TPosPrinter, FilePortKeepsTheSessionsJobsAndStartsEmptyAtEachOpening) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("cupom.bin");
    const auto conteudo = [&arquivo] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(sem arquivo)");
    };
    // Activates the port on the first job, or whenever the printer is no longer active, then
    // prints the text ending with a line feed.
    const auto imprime = [&arquivo](TPosPrinter& p, const QString& texto) {
        if (!p.Ativo()) {
            p.SetPorta("FILE:" + arquivo);
            p.Ativar();
        }
        p.Imprimir(texto, true);
    };
    {
        // A leftover from an earlier session, which the first opening must discard.
        QFile velho(arquivo);
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("dia anterior\n");
    }
    struct Caso {
        bool controlePorta;
        QByteArray depoisDoPrimeiro, depoisDoSegundo;
    };
    // Without ControlePorta the port stays open and the second job is appended; with it each job
    // opens the port again, so the file holds only the last job.
    for (const Caso& c : {Caso{false, "um\n", "um\ndois\n"}, Caso{true, "um\n", "dois\n"}}) {
        TPosPrinter p;  // a register started
        p.ControlePorta = c.controlePorta;
        imprime(p, "um");
        EXPECT_EQ(conteudo(), c.depoisDoPrimeiro) << c.controlePorta;
        imprime(p, "dois");
        EXPECT_EQ(conteudo(), c.depoisDoSegundo) << c.controlePorta;
    }
    // A fresh printer that opens the same file empties it before anything is sent.
    TPosPrinter p;
    p.SetPorta("FILE:" + arquivo);
    p.Ativar();
    EXPECT_EQ(conteudo(), "");  // opened: emptied before any job
}

}  // namespace
