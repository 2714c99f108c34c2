/*
 * Checks a serial port over ParSerial, a pseudo-terminal pair whose far end plays a printer with
 * scripted replies. It covers sending a job, decoding status, refusing a job when paper is out,
 * and the message for an absent COM port.
 */
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/pos_printer.h"
#include "support/impressora_teste.h"
#include "support/par_serial.h"

#include <gtest/gtest.h>

namespace {

TEST(TPosDeviceSerial, PrintsAndReadsStatusOverAPseudoTerminal) {
    ParSerial par;
    ASSERT_TRUE(par.Pronto());
    par.Impressora().Responde(H("10 04 01"), H("16"));
    par.Impressora().Responde(H("10 04 02"), H("32"));  // paper out
    par.Impressora().Responde(H("10 04 04"), H("60"));
    par.Impressora().Responde(H("1D 49 32"), H("00"));
    TPosPrinter p;
    p.SetModelo(TPosPrinterModelo::ppEscPosEpson);
    p.SetPorta(par.PortaDriver());
    EXPECT_TRUE(p.Device.IsSerialPort());
    // The small SENDBYTESCOUNT still has to deliver the job unchanged, as the received bytes are
    // compared whole.
    p.Device.SetParamsString("BAUD=115200 SENDBYTESCOUNT=3");
    p.Ativar();
    p.Buffer.Add("</zera><n>Olá</n>");
    p.Imprimir();
    EXPECT_EQ(EmHex(par.Recebido()), EmHex(H("1B 40 1B 32 1B 74 02 1B 21 08 4F 6C A0 1B 21 00")));

    const TPosPrinterStatus status = p.LerStatusImpressora();
    EXPECT_TRUE(status.Contem(TPosTipoStatus::stSemPapel));
    EXPECT_FALSE(status.Contem(TPosTipoStatus::stErroLeitura));
    // With VerificarImpressora on, Imprimir reads status first. Paper out throws before any write,
    // and the pending text is dropped from the buffer.
    p.VerificarImpressora = true;
    p.Buffer.Add("x");
    try {
        p.Imprimir();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Mensagem(), "Impressora Sem Papel");
    }
    EXPECT_EQ(p.Buffer.Count(), 0);
}

TEST(TPosDeviceSerial, MissingPortIsNamed) {
    TPosDevice d;
    d.SetPorta("COM64");
    try {
        d.Ativar();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Mensagem(), "Porta COM64 não encontrada");
    }
}

}  // namespace
