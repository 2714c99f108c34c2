#pragma once

#include "posprinter/models/esc_pos_epson.h"

// GPrinter printers (ppEscGPrinter): ESC/POS with their own beep.
class TEscGPrinter : public TEscPosEpson {
public:
    explicit TEscGPrinter(TPosImpressoraDoModelo& posPrinter);
};
