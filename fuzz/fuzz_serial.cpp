// The serial parameter string of a port (BAUD=9600 DATA=8 ...), read and written back.
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/portas/pos_device.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    TPosDevice d;
    try {
        d.SetParamsString(QString::fromUtf8(reinterpret_cast<const char*>(dados),
                                            static_cast<qsizetype>(tamanho)));
        TPosDevice outro;
        outro.SetParamsString(d.ParamsString());
        (void)outro.DeviceToString(false);
    } catch (const EPosPrinterException&) {
    }
    return 0;
}
