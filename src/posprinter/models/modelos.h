#pragma once

#include "posprinter/comum/pos_printer_tipos.h"
#include "posprinter/models/pos_printer_class.h"

#include <memory>

// The model object of each TPosPrinterModelo value. A new model is one class and one line in
// modelos.cpp. Nothing for ppExterno (the host supplies that object).
std::unique_ptr<TPosPrinterClass> CriaModelo(TPosPrinterModelo modelo,
                                             TPosImpressoraDoModelo& impressora);
