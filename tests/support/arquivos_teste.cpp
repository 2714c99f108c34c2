/*
 * Helpers for tests whose printer writes receipts to a file, and for reading that file back,
 * waiting if another thread is still writing it.
 */
#include "arquivos_teste.h"

#include <QFile>
#include <QTest>

QString IniComImpressoraEmArquivo(const QString& pasta) {
    const QString ini = pasta + "/pdv-lumira.ini";
    QFile f(ini);
    if (f.open(QIODevice::WriteOnly)) {
        // The section and key lines end in CRLF; the printer port is FILE: followed by the receipt
        // path.
        f.write(("[PosPrinter]\r\nPorta=FILE:" + pasta + "/cupom.bin\r\n").toUtf8());
    }
    return ini;
}

QByteArray LeArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray EsperaFimDoArquivo(const QString& caminho, const QByteArray& fim, int ms) {
    QByteArray lido;
    // Polls by rereading the whole file until it ends with the expected bytes; on timeout it
    // returns the last read.
    QTest::qWaitFor(
        [&] {
            lido = LeArquivo(caminho);
            return lido.endsWith(fim);
        },
        ms);
    return lido;
}
