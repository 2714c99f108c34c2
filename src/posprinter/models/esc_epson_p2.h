#pragma once

#include "posprinter/models/pos_printer_class.h"

// Older Epson text printers (ppEscEpsonP2): fonts and line spacing only; barcodes, alignment,
// cuts and the drawer are not supported and their tags print as text or nothing.
class TEscEpsonP2 : public TPosPrinterClass {
public:
    explicit TEscEpsonP2(TPosImpressoraDoModelo& posPrinter);
};
