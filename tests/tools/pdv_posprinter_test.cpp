/*
 * Runs the pdv-posprinter program at PDV_POSPRINTER as a child process and checks its exit code,
 * its output streams and the bytes it writes. roda feeds a document on standard input, and print
 * jobs go to a FILE: port in a temporary folder. conteudo reads that file back so it can be
 * compared, as hex, with the sequence H builds.
 */
#include "support/impressora_teste.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Resultado {
    int codigo;
    QByteArray saida;
    QByteArray erro;
};

// Closing the write channel ends standard input even when entrada is empty, so a command reading
// its document from there gets end of input; the wait is capped at 20000 ms.
Resultado roda(const QStringList& argumentos, const QByteArray& entrada = {}) {
    QProcess processo;
    processo.start(PDV_POSPRINTER, argumentos);
    processo.write(entrada);
    processo.closeWriteChannel();
    processo.waitForFinished(20000);
    return {processo.exitCode(), processo.readAllStandardOutput(), processo.readAllStandardError()};
}

QByteArray conteudo(const QString& arquivo) {
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(PdvPosprinter, PrintsADocumentToAFilePort) {
    QTemporaryDir pasta;
    const QString saida = pasta.filePath("cupom.bin");
    const auto r = roda({"print", "--port", "FILE:" + saida},
                        "</zera></ce>Ação\n<n>TOTAL</n>\n</corte_total>\n");
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    EXPECT_EQ(EmHex(conteudo(saida)),
              EmHex(H("1B 40 1B 32 1B 74 02 1B 61 01 41 87 C6 6F 0A 1B 21 08 54 4F 54 41 4C 1B 21 "
                      "00 0A 1D 56 00")));
}

TEST(PdvPosprinter, OptionsAndSettingsFile) {
    QTemporaryDir pasta;
    const QString documento = pasta.filePath("doc.txt");
    {
        QFile f(documento);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("</linha_simples>\r\nÁ</corte_total>");
    }
    const QString ini = pasta.filePath("pdv.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[PosPrinter]\nColunas=10\nLinhasPular=1\nPaginaDeCodigo=0\nCortarPapel=0\n");
    }
    const QString saida = pasta.filePath("s.bin");
    // The document is passed as a path, not on standard input; with --copies 2 the expected output
    // is one leading sequence followed by the same body twice.
    const auto r = roda({"print", "--ini", ini, "--codepage", "pcNone", "--copies", "2", "--port",
                         "FILE:" + saida, documento});
    ASSERT_EQ(r.codigo, 0) << r.erro.toStdString();
    // 10 columns and one feed before the (disabled) cut from the file; pcNone from the option.
    const QByteArray copia = "----------\nA" + H("20 0A");
    EXPECT_EQ(EmHex(conteudo(saida)), EmHex(H("1B 32") + copia + copia));
}

TEST(PdvPosprinter, ErrorsInTheDriversWords) {
    const auto semPorta = roda({"print"}, "x");
    EXPECT_NE(semPorta.codigo, 0);
    const auto modelo = roda({"print", "--port", "NULL", "--model", "ppNenhum"}, "x");
    EXPECT_NE(modelo.codigo, 0);
    EXPECT_TRUE(modelo.erro.startsWith("Modelo desconhecido: ppNenhum"));
    // On a file port, info fails with its message on standard error, while status exits with 0 and
    // prints stApenasEscrita.
    const auto info = roda({"info", "--port", "FILE:/tmp/pdv-info.bin"});
    EXPECT_NE(info.codigo, 0);
    EXPECT_EQ(info.erro.trimmed(),
              QString("Leitura de Informações não disponível na porta: dtFile").toUtf8());
    const auto status = roda({"status", "--port", "FILE:/tmp/pdv-status.bin"});
    EXPECT_EQ(status.codigo, 0);
    EXPECT_EQ(status.saida.trimmed(), "stApenasEscrita");
    const auto tags = roda({"tags"});
    // This counts newline characters, so the tag list must be exactly 78 newline-terminated lines.
    EXPECT_EQ(tags.saida.count('\n'), 78);
}

}  // namespace
