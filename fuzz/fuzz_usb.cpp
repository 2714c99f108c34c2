// The USB device table (PosUSBID.ini).
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/portas/pos_usb_id.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    try {
        const TabelaUSB t = TabelaUSB::Ler(QString::fromUtf8(
            reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho)));
        (void)t.AcharProduto(0x04b8, 0x0202);
    } catch (const EPosPrinterException&) {
    }
    return 0;
}
