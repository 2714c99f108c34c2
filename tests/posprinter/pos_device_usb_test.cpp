/*
 * Lists, recognises and writes to USB printers found through a fake sysfs tree and /dev folder
 * built in a temporary directory. The fixture points PDV_SYSFS_ROOT and PDV_DEV_ROOT at it. It
 * also covers the messages for absent devices and refused connections, and the TabelaUSB parser of
 * vendor and product ids.
 */
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/portas/pos_device.h"
#include "posprinter/portas/pos_usb_id.h"
#include "posprinter/pos_printer.h"
#include "support/impressora_teste.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A sysfs tree and /dev folder with three USB printers and one USB serial adapter.
class ArvoreUsbFalsa : public testing::Test {
protected:
    void SetUp() override {
        dispositivo("usbmisc/lp0", "1-1", "04b8", "0e03", "EPSON", "TM-T20");
        dispositivo("usbmisc/lp1", "1-2", "0a5f", "00d3", "Zebra Technologies", "ZTC GC420t");
        dispositivo("usbmisc/lp2", "1-3", "1234", "5678", "ACME", "Printer");
        dispositivo("tty/ttyACM0", "1-4", "324f", "00d2", "SUNMI", "NT312");
        dispositivo("tty/ttyUSB0", "1-5", "067b", "2303", "Prolific", "USB-Serial");
        QDir(raiz.path()).mkpath("dev/usb");
        for (const char* no : {"dev/usb/lp0", "dev/usb/lp1", "dev/usb/lp2"}) {
            QFile f(raiz.filePath(no));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Set after the tree is built and cleared in TearDown, so code outside these tests reads
        // the real system paths.
        qputenv("PDV_SYSFS_ROOT", raiz.filePath("sys").toUtf8());
        qputenv("PDV_DEV_ROOT", raiz.filePath("dev").toUtf8());
    }
    void TearDown() override {
        qunsetenv("PDV_SYSFS_ROOT");
        qunsetenv("PDV_DEV_ROOT");
    }
    // Writes the id and name files, each ending in a newline, into the device folder. It then
    // links the class entry's device to the ":1.0" interface folder beneath it.
    void dispositivo(const QString& classe, const QString& usb, const char* vendor,
                     const char* produto, const char* fabricante, const char* nome) {
        const QString pasta = raiz.filePath("sys/devices/usb1/" + usb);
        QDir().mkpath(pasta + "/" + usb + ":1.0");
        auto escreve = [&pasta](const char* arquivo, const char* texto) {
            QFile f(pasta + "/" + arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(texto) + "\n");
        };
        escreve("idVendor", vendor);
        escreve("idProduct", produto);
        escreve("manufacturer", fabricante);
        escreve("product", nome);
        const QString entrada = raiz.filePath("sys/class/" + classe);
        QDir().mkpath(entrada);
        QFile::link(pasta + "/" + usb + ":1.0", entrada + "/device");
    }
    QByteArray saida(const char* no) {
        QFile f(raiz.filePath(no));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QTemporaryDir raiz;
};

TEST_F(ArvoreUsbFalsa, PrintersAreListedWithTheTableNames) {
    QStringList portas;
    TPosDevice::AcharPortasUSB(portas);
    // Names come from the id table, not from the sysfs text: "EPSON" becomes "Epson" and "ZTC
    // GC420t" becomes "GC420t". The unknown ACME ids fall back to the sysfs manufacturer and
    // product. The serial adapter is left out, and Sunmi is listed with its tty node.
    EXPECT_EQ(portas, QStringList({"USB:Epson, TM-T20", "USB:Zebra, GC420t", "USB:ACME Printer",
                                   "USB:Sunmi, NT312 (/dev/ttyACM0)"}));
}

TEST_F(ArvoreUsbFalsa, PrintsToTheDeviceNamed) {
    TPosPrinter p;
    p.SetModelo(TPosPrinterModelo::ppEscPosEpson);
    // The name after USB: matches without regard to case.
    p.SetPorta("USB:epson");
    p.Ativar();
    p.Imprimir("</zera>ok</corte_total>");
    p.Desativar();
    EXPECT_EQ(EmHex(saida("dev/usb/lp0")), EmHex(H("1B 40 1B 32 1B 74 02 6F 6B 1D 56 00")));

    TPosDevice d;
    d.SetPorta("USB:");  // no name: the first printer
    d.Ativar();
    d.EnviaString("x");
    d.Desativar();
    EXPECT_EQ(saida("dev/usb/lp0").left(1), "x");  // a device node: written from its start
    d.SetPorta("/dev/usb/lp2");
    d.Ativar();
    d.EnviaString("y");
    d.Desativar();
    EXPECT_EQ(saida("dev/usb/lp2"), "y");
    d.SetPorta("USB:Nada");
    try {
        d.Ativar();
        FAIL();
    } catch (const EPosPrinterException& e) {
        // An unknown name in a USB port fails at activation with the name in brackets.
        EXPECT_EQ(e.Mensagem(), "Erro, dispositivo [Nada] não encontrado");
    }
}

// A printer switched off or unplugged is said in the register's words, not the system's English.
TEST_F(ArvoreUsbFalsa, APrinterThatIsOffIsSaidInTheRegistersWords) {
    const std::pair<const char*, const char*> casos[] = {
        {"/dev/usb/lp3",
         "Erro dispositivo não encontrado (impressora desligada ou desconectada) "
         "ao abrir o Porta USB /dev/usb/lp3"},
        {"TCP:127.0.0.1:1",
         "Impressora 127.0.0.1:1 não atende: conexão recusada (impressora desligada ou fora da "
         "rede)"},
    };
    for (const auto& [porta, mensagem] : casos) {
        TPosDevice d;
        d.SetPorta(porta);
        try {
            d.Ativar();
            ADD_FAILURE() << porta;
        } catch (const EPosPrinterException& e) {
            EXPECT_EQ(e.Mensagem(), QString::fromUtf8(mensagem)) << porta;
        }
    }
}

TEST_F(ArvoreUsbFalsa, ActivationRecognisesTheHardware) {
    TPosPrinter etiquetas;
    etiquetas.SetPorta("USB:Zebra");
    try {
        etiquetas.Ativar();
        FAIL();
    } catch (const EPosPrinterException& e) {
        // The Zebra ids are recognised as not a receipt printer, so activation is refused.
        EXPECT_EQ(e.Mensagem(), "Porta: USB:Zebra não está conectada a uma Impressora");
    }
    TPosPrinter sunmi;
    sunmi.SetPorta("USB:Sunmi");
    // Activation fails, yet model, port and serial kind have already been switched from the
    // recognised ids.
    EXPECT_THROW(sunmi.Ativar(), EPosPrinterException);  // the adapter's node is not in /dev
    EXPECT_EQ(sunmi.Modelo(), TPosPrinterModelo::ppEscSunmi);
    EXPECT_EQ(sunmi.Porta(), "/dev/ttyACM0");
    EXPECT_TRUE(sunmi.Device.IsSerialPort());
}

TEST(TabelaUSB, ReadsAnIniTextAndRefusesBadIds) {
    // Reads a vendor section and a per-vendor product section. The product value gives the model
    // name and the protocol number, in that order.
    const TabelaUSB t = TabelaUSB::Ler("[Vendors]\n04b8=Epson\n[04b8]\n0e15=TM-T20II;1;1\n");
    ASSERT_NE(t.AcharProduto(0x04b8, 0x0e15), nullptr);
    EXPECT_EQ(t.AcharProduto(0x04b8, 0x0e15)->Modelo, "TM-T20II");
    EXPECT_EQ(t.AcharProduto(0x04b8, 0x0e15)->Protocolo, 1);
    EXPECT_EQ(t.Fabricante(0x04b8), "Epson");
    try {
        // A vendor id that is not hexadecimal aborts the whole read.
        TabelaUSB::Ler("[Vendors]\nzz=Nada\n");
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Mensagem(), "VendorID inválido [zz]");
    }
    // The built-in table goes through the same parser, so every id in it must be valid.
    const TabelaUSB embutida = TabelaUSB::Ler(TabelaUSB::TextoEmbutido());
    EXPECT_EQ(embutida.AcharProduto(0x0dd4, 0x818e)->Protocolo, 7);
    EXPECT_EQ(embutida.AcharProduto(0x0483, 0x5742)->Modelo, "Tec Toy,Q4");
}

}  // namespace
