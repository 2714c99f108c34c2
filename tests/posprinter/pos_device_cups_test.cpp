/*
 * Runs TPosDevice against a private print scheduler whose raw queue termica_teste writes each job
 * to a file under PDV_TEST_CUPS_DIR. It checks queue listing, port-kind detection, the bytes of a
 * printed job for each port spelling, and the missing-queue error. Output is polled, since a job
 * reaches the file some time after the write.
 */
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/portas/pos_device.h"
#include "posprinter/pos_printer.h"
#include "support/impressora_teste.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

// The private scheduler's raw queue writes each job into this file.
QString saidaDaFila() {
    return qEnvironmentVariable("PDV_TEST_CUPS_DIR") + "/saida.bin";
}

// The queue's output once it holds `esperado` (a job takes a moment to pass the scheduler).
QByteArray aguardaSaida(const QByteArray& esperado) {
    QElapsedTimer relogio;
    relogio.start();
    QByteArray lido;
    // Polls every 50 ms for up to 15 s and returns the last read even without a match, so a
    // failure shows the real bytes.
    while (relogio.elapsed() < 15000) {
        QFile f(saidaDaFila());
        if (f.open(QIODevice::ReadOnly)) {
            lido = f.readAll();
            if (lido == esperado) {
                break;
            }
        }
        QThread::msleep(50);
    }
    return lido;
}

TEST(TPosDeviceCups, QueuesAreListedAndRecognised) {
    QStringList portas;
    TPosDevice::AcharPortasRAW(portas);
    EXPECT_TRUE(portas.contains("RAW:termica_teste")) << portas.join(",").toStdString();
    EXPECT_EQ(TPosDevice::DeduzirTipoPorta("termica_teste"), TPosDeviceType::dtRawPrinter);
}

TEST(TPosDeviceCups, EachWriteIsOneRawJob) {
    // All four spellings, with and without the RAW: prefix and with "*", must reach the same
    // queue.
    for (const char* porta : {"RAW:termica_teste", "termica_teste", "RAW:*", "*"}) {
        TPosPrinter p;
        p.SetModelo(TPosPrinterModelo::ppEscPosEpson);
        p.SetPorta(porta);
        p.VerificarImpressora = true;  // a queue cannot answer: the job prints
        p.Ativar();
        // The hex of the port name goes into the job, so a file left by an earlier iteration
        // cannot satisfy the wait.
        const QByteArray fim = QByteArray(porta).toHex();
        p.Imprimir("</zera>Açúcar " + QString::fromLatin1(fim) + "</corte_total>");
        const QByteArray esperado =
            H("1B 40 1B 32 1B 74 02 41 87 A3 63 61 72 20") + fim + H("1D 56 00");
        EXPECT_EQ(EmHex(aguardaSaida(esperado)), EmHex(esperado)) << porta;
    }
}

TEST(TPosDeviceCups, MissingQueue) {
    TPosDevice d;
    d.SetPorta("RAW:nao_existe");
    try {
        d.Ativar();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Mensagem(), "Impressora não encontrada [nao_existe]");
    }
}

}  // namespace
