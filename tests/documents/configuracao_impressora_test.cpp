/*
 * Tests PainelImpressora, the settings panel of a receipt printer. It covers where the ini file
 * lives, how reading puts its values into Controles (clamped into range), and how bAtivarClick
 * saves the file only after the printer activates. Each fixture test gets a fresh temporary folder
 * and its own TPosPrinter. The panel takes the printer, the file path and a flag. The tests set
 * the flag true for the sale window and false for the configuration window, and only the sale
 * window writes PerguntarAntes.
 */
#include "documents/impressora_venda.h"
#include "posprinter/comum/pos_ini.h"
#include "posprinter/pos_printer.h"
#include "support/impressao_qt.h"
#include "support/impressora_tcp_falsa.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class ConfiguracaoTest : public testing::Test {
protected:
    QString ini() const { return pasta.filePath("pdv-lumira.ini"); }
    // Writes raw bytes, so tests can feed CRLF line ends, comments and stray spaces.
    void escreve(const QByteArray& texto) {
        QFile f(ini());
        f.open(QIODevice::WriteOnly);
        f.write(texto);
    }
    QString lido() {
        QFile f(ini());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    QTemporaryDir pasta;
    TPosPrinter impressora;
};

// An installed register keeps its settings in the operator's folder, even when root runs it; a
// build keeps them beside the program.
TEST(CaminhoIni, InstalledInTheOperatorsFolderBuiltBesideTheProgram) {
    // Test mode points writableLocation at a test folder instead of the operator's real one.
    // EXPECT does not return on failure, so the switch back at the end always runs.
    QStandardPaths::setTestModeEnabled(true);
    const QString doOperador = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Both system paths count as installed. A program in a temporary build folder keeps its ini
    // beside itself.
    EXPECT_EQ(PainelImpressora::CaminhoPadrao("/usr/bin/pdv-lumira"),
              doOperador + "/pdv-lumira.ini");
    EXPECT_EQ(PainelImpressora::CaminhoPadrao("/opt/pdv/pdv-lumira"),
              doOperador + "/pdv-lumira.ini");
    QTemporaryDir build;
    EXPECT_EQ(PainelImpressora::CaminhoPadrao(build.filePath("pdv-lumira")),
              build.filePath("pdv-lumira.ini"));
    QStandardPaths::setTestModeEnabled(false);
}

TEST_F(ConfiguracaoTest, WithoutAFileThePanelShowsTheDefaults) {
    impressora.SetModelo(TPosPrinterModelo::ppEscPosEpson);
    PainelImpressora painel(impressora, ini(), true);
    // With no file, the defaults stay, for example 48 columns, code page 850, and drawer pulses of
    // 50 and 200.
    painel.LerINI();
    const ConfiguracaoImpressora& c = painel.Controles;
    EXPECT_EQ(c.Modelo, static_cast<int>(TPosPrinterModelo::ppEscPosEpson));
    EXPECT_EQ(c.Porta, "");
    EXPECT_EQ(c.Colunas, 48);
    EXPECT_EQ(c.PaginaDeCodigo, static_cast<int>(TPosPaginaCodigo::pc850));
    EXPECT_TRUE(c.CortarPapel && c.TraduzirTags && !c.ControlePorta && !c.IgnorarTags);
    EXPECT_EQ(c.ArqLog, "");
    EXPECT_EQ(c.BarrasLargura, 0);
    EXPECT_EQ(c.LogoFatorX, 1);
    EXPECT_EQ(c.LogoFatorY, 1);
    EXPECT_EQ(c.GavetaNumero, 1);
    EXPECT_EQ(c.GavetaTempoOn, 50);
    EXPECT_EQ(c.GavetaTempoOff, 200);
    EXPECT_TRUE(c.GavetaSinalInvertido);
    EXPECT_TRUE(c.ImprimirAutomaticamente);
    EXPECT_FALSE(c.ImprimirMapaDeSeparacao || c.PerguntarAntes);
    EXPECT_EQ(painel.bAtivarCaption(), "Ativar");
    EXPECT_FALSE(QFile::exists(ini()));  // reading creates nothing
}

TEST_F(ConfiguracaoTest, AHandWrittenFileReadsBackWithValuesKeptInRange) {
    escreve(
        "; settings written by hand\r\n"
        "\r\n"
        "[Impressao]\r\n"
        "PerguntarAntes=1\r\n"
        "[PosPrinter]\r\n"
        "Colunas=1000\r\n"
        "  Porta = FILE:/tmp/x.bin  \r\n"
        "EspacoEntreLinhas=abc\r\n"
        "DeviceParams=BAUD=19200 DATA=8 PARITY=N STOP=1 HANDSHAKE=RTS/CTS\r\n"
        "# another comment\r\n"
        "[barras]\r\n"
        "Largura=9\r\n"
        "HRI=7\r\n");
    PainelImpressora painel(impressora, ini(), true);
    painel.LerINI();
    // 1000 columns is clamped to 999 and a bar width of 9 to 5. The Porta key and value had spaces
    // around them and are still read.
    EXPECT_EQ(painel.Controles.Colunas, 999);
    EXPECT_EQ(painel.Controles.EspacoEntreLinhas, 0);  // not a number: the minimum
    EXPECT_EQ(painel.Controles.BarrasLargura, 5);
    // A nonzero HRI value reads as true.
    EXPECT_TRUE(painel.Controles.HRI);
    EXPECT_TRUE(painel.Controles.PerguntarAntes);
    EXPECT_EQ(painel.Controles.Porta, "FILE:/tmp/x.bin");
    EXPECT_EQ(impressora.Porta(), "FILE:/tmp/x.bin");  // the port goes to the printer at once
    // DeviceParams is passed to the printer's device.
    EXPECT_TRUE(impressora.Device.ParamsString().contains("19200"));
}

TEST_F(ConfiguracaoTest, SavingKeepsUnknownKeysAndOnlyTheSaleWindowWritesPerguntarAntes) {
    escreve(
        "[PosPrinter]\r\nPorta=NULL\r\nFabricante=XYZ\r\n[Impressao]\r\nPerguntarAntes=1\r\n"
        "[Outra]\r\nChave=valor, com virgula\r\n");
    // The flag is false here, so this is the configuration window.
    PainelImpressora janela(impressora, ini(), false);
    janela.LerINI();
    janela.Controles.PerguntarAntes = false;  // the configuration window has no such box
    janela.Controles.Colunas = 40;
    // Activating saves the file, keeping the unknown keys, the other section and PerguntarAntes at
    // 1. The new column count also goes to the printer.
    janela.bAtivarClick();
    EXPECT_EQ(janela.bAtivarCaption(), "Desativar");
    ArquivoIni salvo = ArquivoIni::DeTexto(lido());
    EXPECT_EQ(salvo.Valor("PosPrinter", "Fabricante"), "XYZ");
    EXPECT_EQ(salvo.Valor("Outra", "Chave"), "valor, com virgula");
    EXPECT_EQ(salvo.Valor("Impressao", "PerguntarAntes"), "1");
    EXPECT_EQ(salvo.Valor("PosPrinter", "Colunas"), "40");
    EXPECT_EQ(impressora.ColunasFonteNormal, 40);
    // The saved file keeps CRLF line ends.
    EXPECT_TRUE(lido().contains("\r\n"));

    PainelImpressora venda(impressora, ini(), true);
    venda.LerINI();
    venda.Controles.PerguntarAntes = false;
    venda.bAtivarClick();
    // The sale window does write PerguntarAntes, here as 0.
    EXPECT_EQ(ArquivoIni::DeTexto(lido()).Valor("Impressao", "PerguntarAntes"), "0");
}

TEST_F(ConfiguracaoTest, AFailedActivationSavesNothingAndShowsThePrintersValues) {
    PainelImpressora painel(impressora, ini(), true);
    painel.Controles.Porta = "TCP:127.0.0.1:1";  // nothing listens there
    painel.Controles.Colunas = 32;
    // A failed activation throws, writes no file, and puts the printer's own port back into
    // Controles.
    EXPECT_ANY_THROW(painel.bAtivarClick());
    EXPECT_FALSE(QFile::exists(ini()));
    EXPECT_EQ(painel.bAtivarCaption(), "Ativar");
    EXPECT_EQ(painel.Controles.Porta, impressora.Porta());
    EXPECT_FALSE(impressora.Ativo());
}

TEST_F(ConfiguracaoTest, AnActivePrinterKeepsItsPort) {
    ImpressoraTcpFalsa falsa;
    PainelImpressora painel(impressora, ini(), true);
    painel.Controles.Porta = falsa.NomePorta();
    painel.bAtivarClick();
    // Once the printer is active, changing the port throws and Controles keeps the active port.
    EXPECT_ANY_THROW(painel.cbxPortaChange("TCP:127.0.0.1:2"));
    EXPECT_EQ(painel.Controles.Porta, falsa.NomePorta());
}

}  // namespace
