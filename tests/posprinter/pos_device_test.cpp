/*
 * Tests TPosDevice port handling: how a port name gives its kind, the setter's normalisation and
 * errors, serial parameter text, file output, TCP address parsing, and a network printer played by
 * ImpressoraTcpFalsa. Installed printer names come from the replaceable ImpressorasInstaladas
 * function, which one fixture swaps for a fixed list and restores after each test.
 */
#include "posprinter/portas/pos_device.h"
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/portas/pos_device_tcp.h"
#include "support/impressora_tcp_falsa.h"
#include "support/impressora_teste.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

class ComFilaInstalada : public testing::Test {
protected:
    // Swaps the installed-printer lookup for two fixed names, so bare names resolve the same on
    // any machine. TearDown puts the saved function back for the other tests.
    void SetUp() override {
        anterior_ = TPosDevice::ImpressorasInstaladas;
        TPosDevice::ImpressorasInstaladas = [] { return QStringList{"Termica", "Escritorio"}; };
    }
    void TearDown() override { TPosDevice::ImpressorasInstaladas = anterior_; }

private:
    std::function<QStringList()> anterior_;
};

TEST_F(ComFilaInstalada, PortNameGivesItsKind) {
    using T = TPosDeviceType;
    // "Termica" is a raw printer only because it is in the installed list, while "qualquer"
    // matches nothing and gives dtNenhum.
    const std::pair<const char*, T> casos[] = {
        {"*", T::dtRawPrinter},
        {"NULL", T::dtNenhum},
        {"null:x", T::dtNenhum},
        {"TCP:192.168.0.5", T::dtTCP},
        {"tcp:impressora:9101", T::dtTCP},
        {"RAW:Termica", T::dtRawPrinter},
        {"RAW:*", T::dtRawPrinter},
        {"BTH:00:11", T::dtBlueTooth},
        {"cupom.txt", T::dtFile},
        {"FILE:/tmp/x.bin", T::dtFile},
        {"LPT1", T::dtParallel},
        {"COM3", T::dtSerial},
        {"\\\\.\\COM12", T::dtSerial},
        {"DLL:ELGIN", T::dtHook},
        {"USB:Epson", T::dtUSB},
        {"\\\\?\\usb#vid_04b8", T::dtUSB},
        {"/dev/ttyUSB0", T::dtSerial},
        {"/dev/ttyS0", T::dtSerial},
        {"/dev/usb/lp0", T::dtUSB},
        {"/dev/lp0", T::dtParallel},
        {"Termica", T::dtRawPrinter},
        {"C:\\temp\\saida", T::dtFile},
        {"qualquer", T::dtNenhum},
    };
    for (const auto& [nome, tipo] : casos) {
        EXPECT_EQ(TPosDevice::DeduzirTipoPorta(nome), tipo) << nome;
    }
}

TEST_F(ComFilaInstalada, PortSetterRules) {
    TPosDevice d;
    // The port is trimmed and upper-cased before its kind is deduced.
    d.SetPorta("  com1 ");
    EXPECT_EQ(d.Porta(), "COM1");
    EXPECT_TRUE(d.IsSerialPort());
    d.SetPorta("lpt2");
    EXPECT_EQ(d.Porta(), "LPT2");
    d.SetPorta("qualquer");
    EXPECT_EQ(MensagemDoDriver([&] { d.Ativar(); }), "Porta não definida");
    d.SetPorta("TCP:1.2.3.4");
    // Asking for a kind that contradicts the current port throws instead of overriding it.
    EXPECT_EQ(MensagemDoDriver([&] { d.SetDeviceType(TPosDeviceType::dtUSB); }),
              "Tipo de dispositivo informado não condiz com o valor da Porta");
    QTemporaryDir pasta;
    // The device is active on a file port, so any later port change must throw.
    d.SetPorta("FILE:" + pasta.filePath("a.bin"));
    d.Ativar();
    EXPECT_EQ(MensagemDoDriver([&] { d.SetPorta("COM1"); }),
              "Não é possível mudar a Porta com o Dispositivo Ativo");
    EXPECT_EQ(MensagemDoDriver([] {
                  TPosDevice x;
                  x.SetPorta("DLL:ELGIN");
                  x.Ativar();
              }),
              "Nenhuma biblioteca de modo USB encontrada");
    EXPECT_EQ(MensagemDoDriver([] {
                  TPosDevice x;
                  x.SetPorta("DLL:ACME");
                  x.Ativar();
              }),
              "Marca ACME, não tem suporte em modo USB");
    EXPECT_EQ(MensagemDoDriver([] {
                  TPosDevice x;
                  x.SetPorta("LPT9");
                  x.Ativar();
              }),
              "Porta LPT9 não acessível");
}

TEST(TPosDevice, SerialParameterText) {
    TPosDevice d;
    EXPECT_EQ(d.ParamsString(), "");
    // Lower case and spaces around '=' are accepted. ParamsString then lists only the values that
    // differ from the defaults, which is why DATA=8 is absent.
    d.SetParamsString("baud=19200 parity = e stop=2");
    EXPECT_EQ(d.Baud(), 19200);
    EXPECT_EQ(d.Data(), 8);
    EXPECT_EQ(d.Parity(), TPosSerialParity::pEven);
    EXPECT_EQ(d.Stop(), TPosSerialStop::s2);
    EXPECT_EQ(d.ParamsString(), "BAUD=19200 PARITY=E STOP=2");
    d.SetParamsString("DATA=7 STOP=1,5 HANDSHAKE=RTS/CTS SENDBYTESCOUNT=64 SENDBYTESINTERVAL=5");
    EXPECT_EQ(d.Baud(), 9600);  // no BAUD: the default again
    EXPECT_TRUE(d.HardFlow());
    // HANDSHAKE=RTS/CTS also brings HARDFLOW into the text, and STOP keeps its comma form 1,5.
    EXPECT_EQ(d.ParamsString(),
              "DATA=7 STOP=1,5 HANDSHAKE=RTS/CTS HARDFLOW SENDBYTESCOUNT=64 SENDBYTESINTERVAL=5");
    // A non-numeric BAUD falls back to 9600, and SOFTFLOW sets XON/XOFF. DeviceToString(false)
    // then writes every value, defaults included.
    d.SetParamsString("SOFTFLOW BAUD=abc MAXBANDWIDTH=10");
    EXPECT_EQ(d.Baud(), 9600);
    EXPECT_EQ(d.HandShake(), TPosHandShake::hsXON_XOFF);
    EXPECT_EQ(d.DeviceToString(false),
              "BAUD=9600 DATA=8 PARITY=N STOP=1 HANDSHAKE=XON/XOFF SOFTFLOW MAXBANDWIDTH=10 "
              "SENDBYTESCOUNT=0 SENDBYTESINTERVAL=0");
    // Out-of-range values throw with the allowed range and the usual value, both from SetBaud and
    // from parsed text.
    EXPECT_EQ(MensagemDoDriver([&] { d.SetBaud(10); }),
              "Valor deve estar na faixa de 50 a 4000000.\n"
              "Normalmente os equipamentos Seriais utilizam: 9600");
    EXPECT_EQ(MensagemDoDriver([&] { d.SetParamsString("DATA=9"); }),
              "Valor deve estar na faixa de 5 a 8.\n"
              "Normalmente os equipamentos Seriais utilizam: 7 ou 8");
}

TEST(TPosDevice, FilePortStartsEmptyAndAppendsEachWrite) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("SAIDA.TXT");
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Old content that activation must truncate, since the file is expected empty right after
        // Ativar.
        f.write("velho");
    }
    TPosDevice d;
    d.SetPorta(arquivo);
    d.Ativar();
    EXPECT_EQ(QFile(arquivo).size(), 0);
    d.EnviaString("abc");
    // Changing SendBytesCount between writes still appends, and the file holds both writes in
    // order.
    d.SendBytesCount = 2;
    d.EnviaString("def");
    d.Desativar();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "abcdef");
    // Reading from a file port gives an empty string.
    EXPECT_EQ(d.LeString(10), "");
}

TEST(TPosDevice, TcpAddress) {
    // Without a port number the address defaults to 9100, and a given port is kept.
    EXPECT_EQ(TPosDeviceTCP::Endereco("TCP:192.168.0.9"),
              std::make_pair(QString("192.168.0.9"), quint16(9100)));
    EXPECT_EQ(TPosDeviceTCP::Endereco("TCP:impressora:9101"),
              std::make_pair(QString("impressora"), quint16(9101)));
}

class ImpressoraDeRede : public testing::Test {
protected:
    void SetUp() override {
        p.SetModelo(TPosPrinterModelo::ppEscPosEpson);
        p.SetPorta(falsa.NomePorta());
        // Aguardar becomes a no-op so the waits in the printing steps do not slow the tests.
        // Replies carry a leading '_' and a trailing NUL, and the expected information shows both
        // removed.
        p.Aguardar = [](int) {};
        // An idle, ready printer: drawer closed, on line, paper present.
        falsa.Responde(H("10 04 01"), H("16"));
        falsa.Responde(H("10 04 02"), H("12"));
        falsa.Responde(H("10 04 04"), H("12"));
        falsa.Responde(H("1D 49 42"), QByteArray("_EPSON\0", 7));
        falsa.Responde(H("1D 49 41"), QByteArray("_1.01 ESC/POS\0", 14));
        falsa.Responde(H("1D 49 43"), QByteArray("_TM-T20\0", 8));
        falsa.Responde(H("1D 49 44"), QByteArray("_X5RG012345\0", 12));
        falsa.Responde(H("1D 49 32"), H("02"));
    }
    ImpressoraTcpFalsa falsa;
    TPosPrinter p;
};

TEST_F(ImpressoraDeRede, PrintsTheJobBytes) {
    p.Ativar();
    p.Buffer.Add("</zera></ce>Ação");
    p.Buffer.Add("</corte_total>");
    p.Imprimir();
    EXPECT_EQ(EmHex(falsa.Recebido()),
              EmHex(H("1B 40 1B 32 1B 74 02 1B 61 01 41 87 C6 6F 0A 1D 56 00")));
}

TEST_F(ImpressoraDeRede, StatusFlagsAndPaperOut) {
    p.Ativar();
    EXPECT_EQ(p.LerStatusImpressora(), TPosPrinterStatus());
    // Drawer sensor low and paper near its end.
    falsa.Responde(H("10 04 01"), H("00"));
    falsa.Responde(H("10 04 04"), H("0C"));
    EXPECT_EQ(p.LerStatusImpressora(),
              TPosPrinterStatus({TPosTipoStatus::stGavetaAberta, TPosTipoStatus::stPoucoPapel}));
    // The inverted signal reverses the drawer sensor, so the same low reading no longer reports
    // stGavetaAberta.
    p.ConfigGaveta.SinalInvertido = true;
    EXPECT_EQ(p.LerStatusImpressora(), TPosPrinterStatus({TPosTipoStatus::stPoucoPapel}));

    falsa.Responde(H("10 04 02"), H("32"));  // off-line because the paper ran out
    p.VerificarImpressora = true;
    p.Buffer.Add("não sai");
    EXPECT_EQ(MensagemDoDriver([&] { p.Imprimir(); }), "Impressora Sem Papel");
    // The refused job leaves an empty buffer.
    EXPECT_EQ(p.Buffer.Count(), 0);
}

TEST_F(ImpressoraDeRede, InformationRead) {
    p.Ativar();
    EXPECT_EQ(p.LerInfoImpressora(),
              "Fabricante=EPSON\nFirmware=1.01 ESC/POS\nModelo=TM-T20\nSerial=X5RG012345\n"
              "Guilhotina=1\nCheque=0\n MICR=0\nAutenticacao=0");
    EXPECT_EQ(p.TemGuilhotina(), 1);
    EXPECT_EQ(p.TemCheque(), 0);
}

TEST_F(ImpressoraDeRede, SilentPrinterIsAReadError) {
    ImpressoraTcpFalsa muda;  // answers nothing
    TPosPrinter q;
    q.SetModelo(TPosPrinterModelo::ppEscPosEpson);
    q.SetPorta(muda.NomePorta());
    // A 50 ms timeout lets the silent fake's status read end quickly as stErroLeitura.
    q.Device.SetTimeOutMilissegundos(50);
    q.Ativar();
    EXPECT_TRUE(q.LerStatusImpressora(2).Contem(TPosTipoStatus::stErroLeitura));
}

TEST(TPosDevice, UnreachableNetworkPrinter) {
    ImpressoraTcpFalsa falsa;
    const quint16 porta = falsa.Porta();
    TPosDevice d;
    // Activation toward a port beside the fake's must fail with a real message, and the device
    // must stay inactive.
    d.SetPorta(QString("TCP:127.0.0.1:%1").arg(porta + 1 == 0 ? 1 : porta + 1));
    d.SetTimeOutMilissegundos(500);
    EXPECT_NE(MensagemDoDriver([&] { d.Ativar(); }), "(no error)");
    EXPECT_FALSE(d.Ativo());
}

}  // namespace
