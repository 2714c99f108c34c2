#pragma once

#include <QByteArray>
#include <QString>

// Files the tests' printers and displays write to.

// A printer settings file in `pasta` whose receipts go to the file pasta/cupom.bin; its path.
QString IniComImpressoraEmArquivo(const QString& pasta);
// The whole file; empty when it cannot be read.
QByteArray LeArquivo(const QString& caminho);
// The file once it ends with `fim` (a writer in another thread), or as it is after `ms`.
QByteArray EsperaFimDoArquivo(const QString& caminho, const QByteArray& fim, int ms = 5000);
