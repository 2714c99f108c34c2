#pragma once

#include "posprinter/esc_pos_epson.h"

// GPrinter printers (ppEscGPrinter): ESC/POS with their own beep.
class TEscGPrinter : public TEscPosEpson {
public:
    explicit TEscGPrinter(TPosPrinter& posPrinter);
};
