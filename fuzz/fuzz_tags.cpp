// The tag processor of every printer model: a document of tags and text, any bytes at all.
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/pos_printer.h"

#include <QCoreApplication>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    if (tamanho < 1) {
        return 0;
    }
    const int modelo = 1 + dados[0] % 12;  // every model but text and the external one
    TPosPrinter p;
    try {
        p.SetModelo(static_cast<TPosPrinterModelo>(modelo));
        p.SetPorta("NULL");
        p.Aguardar = [](int) {};
        p.OnEnviarStringDevice = [](const QByteArray&, bool& tratado) { tratado = true; };
        p.Ativar();
        p.Buffer.Add(QString::fromLatin1(reinterpret_cast<const char*>(dados + 1),
                                         static_cast<qsizetype>(tamanho - 1)));
        p.Imprimir();
    } catch (const EPosPrinterException&) {
    }
    return 0;
}
