#include "posprinter/comum/pos_imagem.h"
#include "posprinter/comum/pos_ini.h"
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/models/esc_pos_epson.h"
#include "posprinter/portas/pos_device.h"
#include "posprinter/portas/pos_device_io.h"
#include "posprinter/portas/pos_device_tcp.h"
#include "posprinter/portas/pos_usb_id.h"
#include "posprinter/pos_printer.h"
#include "support/impressora_teste.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <csignal>
#include <thread>

namespace {

QByteArray trabalho(int tamanho) {
    QByteArray b;
    for (int i = 0; i < tamanho; ++i) {
        b += static_cast<char>('A' + (i * 7 + i / 26) % 26);
    }
    return b;
}

// Everything the far end of a pseudo-terminal has received so far.
QByteArray drena(int fd, int esperaMs) {
    QByteArray lido;
    QElapsedTimer relogio;
    relogio.start();
    char buf[65536];
    while (relogio.elapsed() < esperaMs) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            lido.append(buf, n);
            relogio.restart();
        } else {
            usleep(5000);
        }
    }
    return lido;
}

TEST(FalhasDriver, AStalledSerialPrinterGetsEachByteOnceAndAStatusReadKeepsTheTail) {
    int mestre = -1, escravo = -1;
    char nome[256];
    ASSERT_EQ(openpty(&mestre, &escravo, nome, nullptr, nullptr), 0);
    termios t{};
    tcgetattr(mestre, &t);
    cfmakeraw(&t);
    tcsetattr(mestre, TCSANOW, &t);
    fcntl(mestre, F_SETFL, O_NONBLOCK);
    TPosDevice d;
    d.SetPorta(QString::fromLatin1(nome));
    d.SetTimeOutMilissegundos(300);
    d.Ativar();
    const QByteArray job = trabalho(400 * 1024);  // more than the terminal holds
    // Nobody reads: the port cannot send it all in time, and says so.
    EXPECT_EQ(MensagemDoDriver([&] { d.EnviaString(job); }),
              QString("Erro ao enviar dados para a porta: %1").arg(nome));
    // A status read purges what came in only; the job's tail still goes, and only once.
    QByteArray recebido;
    std::thread impressora([&] { recebido = drena(mestre, 1500); });
    d.Limpar();
    d.SetTimeOutMilissegundos(5000);
    d.EnviaString("FIM");
    impressora.join();
    EXPECT_EQ(recebido.size(), job.size() + 3);
    EXPECT_TRUE(recebido == job + "FIM") << "bytes lost or sent twice";
    d.Desativar();
    ::close(escravo);
    ::close(mestre);
}

TEST(FalhasDriver, ReadingWhateverArrivesKeepsToItsDeadlineAndSize) {
    QElapsedTimer relogio;
    relogio.start();
    const QByteArray lido = LeComPrazo([](int) { return QByteArray(100, 'x'); }, 300, 0, -1,
                                       "COM1");  // a device that chatters
    EXPECT_LE(lido.size(), kMaximoResposta);
    EXPECT_LT(relogio.elapsed(), 5000);
}

TEST(FalhasDriver, WritesKeepToTheBandwidthAndNeverRepeatABytePartlyTaken) {
    QByteArray enviado;
    EscritaPorta porta;
    porta.escreve = [&enviado](const QByteArray& pedaco) {
        const qsizetype n = std::min<qsizetype>(pedaco.size(), 7);  // takes a little at a time
        enviado += pedaco.left(n);
        return qint64(n);
    };
    QElapsedTimer relogio;
    relogio.start();
    const QByteArray job = trabalho(2000);
    EscreveEmPedacos(job, 0, 0, porta, "TCP:x", 1000, 10000);  // 10,000 bytes a second
    EXPECT_EQ(enviado, job);
    EXPECT_GE(relogio.elapsed(), 150);

    EscritaPorta parada;
    int tentativas = 0;
    parada.escreve = [&tentativas](const QByteArray& p) {
        ++tentativas;
        return qint64(p.size());
    };
    parada.esvazia = [](int) { return false; };  // taken but never sent
    EXPECT_THROW(EscreveEmPedacos(job, 500, 0, parada, "COM1", 10), EPosPrinterException);
    EXPECT_EQ(tentativas, 1);  // nothing handed over again
}

TEST(FalhasDriver, FilePortsTruncateRegularFilesOnlyAndReportWriteErrors) {
    QTemporaryDir pasta;
    EXPECT_EQ(TPosDevice::DeduzirTipoPorta(pasta.filePath("cupom.bin")), TPosDeviceType::dtFile);
    for (const QString& porta : {QString("FILE:/dev/null"), "FILE:" + pasta.path()}) {
        TPosDevice d;
        d.SetPorta(porta);
        EXPECT_TRUE(MensagemDoDriver([&] { d.Ativar(); }).contains("não é um arquivo comum"))
            << porta.toStdString();
    }
    EXPECT_TRUE(QFile::exists("/dev/null"));
    QFile::link(pasta.filePath("alvo"), pasta.filePath("link.bin"));
    TPosDevice link;
    link.SetPorta("FILE:" + pasta.filePath("link.bin"));
    EXPECT_ANY_THROW(link.Ativar());

    // A full disk: the file may not grow past 1 KB.
    TPosDevice d;
    d.SetPorta(pasta.filePath("cupom.bin"));
    d.Ativar();
    rlimit antes{};
    getrlimit(RLIMIT_FSIZE, &antes);
    rlimit limite = antes;
    limite.rlim_cur = 1024;
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limite);
    const QString erro = MensagemDoDriver([&] { d.EnviaString(trabalho(20000)); });
    setrlimit(RLIMIT_FSIZE, &antes);
    EXPECT_TRUE(erro.startsWith("Erro gravando em: ")) << erro.toStdString();
}

TEST(FalhasDriver, PicturesAndSymbolsBeyondTheirLimits) {
    const QByteArray larga = QByteArray(5000, '1') + "\n1\n";
    EXPECT_EQ(ImagemDeArteAscii(larga).Largura, 0);  // refused, not overflowed
    QByteArray bmp(62, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    const auto poe32 = [&bmp](int p, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[p + i] = char((v >> (8 * i)) & 0xFF);
    };
    poe32(10, 62);
    poe32(14, 40);
    poe32(18, 1);
    poe32(22, quint32(INT_MIN));
    bmp[28] = 1;
    EXPECT_FALSE(ImagemDeBmp(bmp).has_value());

    ImpressoraTeste t;
    // A <bmp> naming a device is not read for ever.
    EXPECT_EQ(t.Imprime({"<bmp>/dev/zero</bmp>"}), QByteArray());
    // A code of 300 characters: its length byte says 255 and 255 follow.
    const QByteArray barras = t.Imprime({"<code128>" + QString(300, u'7') + "</code128>"});
    const qsizetype k = barras.indexOf(H("1D 6B 49"));
    ASSERT_GE(k, 0);
    EXPECT_EQ(quint8(barras.at(k + 3)), 255);
    EXPECT_EQ(barras.size() - (k + 4), 255);
}

TEST(FalhasDriver, SmallerFaults) {
    EXPECT_EQ(TPosDeviceTCP::Endereco("TCP:10.0.0.1:70000").second, 9100);
    EXPECT_EQ(TPosDeviceTCP::Endereco("TCP:10.0.0.1:9101").second, 9101);
    // FS q with a width of 10 dots announces 2 bytes of 8 dots and sends 16 columns.
    const QByteArray raster(2 * 8, char(0xFF));
    const QByteArray fsq = GravaLogoFsQ(raster, 10, 8);
    EXPECT_EQ(fsq.left(7), H("1C 71 01 02 00 01 00"));
    EXPECT_EQ(fsq.size() - 7, 16);

    QTemporaryDir pasta;
    QFile ruim(pasta.filePath("PosUSBID.ini"));
    ruim.open(QIODevice::WriteOnly);
    ruim.write("[Vendors]\nZZZZ=Quebrado\n");
    ruim.close();
    const TabelaUSB tabela = TabelaUSB::DeArquivo(ruim.fileName());
    EXPECT_TRUE(tabela.ConheceFabricante(0x04b8));  // the built-in table
    EXPECT_TRUE(TabelaUSB::ErroArquivo.contains("ZZZZ"));
}

}  // namespace

namespace {

// Texts that scanned in quadratic time: each is now read in one pass.
TEST(FalhasDriver, UnclosedBlockTagsAndLongProfilesAreReadInOnePass) {
    ImpressoraTeste t;
    QString aberto;
    for (int i = 0; i < 8000; ++i) {
        aberto += "<qrcode>x";
    }
    const QByteArray bytes = t.Imprime({aberto});
    EXPECT_EQ(bytes.count("x"), 8000);  // unclosed blocks print as they stand

    QString texto = "[PosPrinter]\n";
    for (int i = 0; i < 40000; ++i) {
        texto += QString("Chave%1=%1\n").arg(i);
    }
    const ArquivoIni ini = ArquivoIni::DeTexto(texto);
    EXPECT_EQ(ini.Chaves("posprinter").size(), 40000);
    EXPECT_EQ(ini.Inteiro("PosPrinter", "chave39999", -1), 39999);
}

}  // namespace
