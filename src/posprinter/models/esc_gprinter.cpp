/*
 * Keeps the ESC/POS behaviour of TEscPosEpson, changing only the model name and the beep command.
 */
#include "esc_gprinter.h"

TEscGPrinter::TEscGPrinter(TPosImpressoraDoModelo& posPrinter) : TEscPosEpson(posPrinter) {
    ModeloStr = "EscGPrinter";
    Cmd.Beep = Hex("1B 42 01 03");
}
