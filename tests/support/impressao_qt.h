#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Readable failures: GoogleTest prints Qt texts as text, not as bytes. Every test file of a binary
// must see these (the support headers include this one), or the printers differ between files.
inline void PrintTo(const QString& texto, std::ostream* saida) {
    *saida << '"' << texto.toStdString() << '"';
}
inline void PrintTo(const QStringList& textos, std::ostream* saida) {
    *saida << '[' << textos.join("|").toStdString() << ']';
}
