/*
 * Maps each printer model value to a factory that builds its class, in a table made once on first
 * use. CriaModelo looks the value up and calls the factory with the printer the model must drive.
 * A value not in the table gets the text-only base class with equal column ratios. A model may
 * reuse another's class, as ppEscVox builds TEscElgin.
 */
#include "modelos.h"

#include "posprinter/models/esc_bematech.h"
#include "posprinter/models/esc_custom_pos.h"
#include "posprinter/models/esc_daruma.h"
#include "posprinter/models/esc_datecs.h"
#include "posprinter/models/esc_diebold.h"
#include "posprinter/models/esc_elgin.h"
#include "posprinter/models/esc_epson_p2.h"
#include "posprinter/models/esc_gprinter.h"
#include "posprinter/models/esc_pos_epson.h"
#include "posprinter/models/esc_pos_star.h"
#include "posprinter/models/esc_sunmi.h"
#include "posprinter/models/esc_zjiang.h"

#include <functional>
#include <map>

namespace {

using Fabrica = std::function<std::unique_ptr<TPosPrinterClass>(TPosImpressoraDoModelo&)>;

template <typename Modelo>
Fabrica fabrica() {
    // The captureless lambda returns the concrete unique_ptr, which converts to the base-class
    // pointer the Fabrica signature needs.
    return [](TPosImpressoraDoModelo& p) { return std::make_unique<Modelo>(p); };
}

const std::map<TPosPrinterModelo, Fabrica>& registro() {
    // A function-local static is built once, on the first call, and C++ makes that first
    // initialization thread-safe.
    static const std::map<TPosPrinterModelo, Fabrica> modelos{
        {TPosPrinterModelo::ppEscPosEpson, fabrica<TEscPosEpson>()},
        {TPosPrinterModelo::ppEscBematech, fabrica<TEscBematech>()},
        {TPosPrinterModelo::ppEscDaruma, fabrica<TEscDaruma>()},
        {TPosPrinterModelo::ppEscVox, fabrica<TEscElgin>()},
        {TPosPrinterModelo::ppEscDiebold, fabrica<TEscDiebold>()},
        {TPosPrinterModelo::ppEscEpsonP2, fabrica<TEscEpsonP2>()},
        {TPosPrinterModelo::ppCustomPos, fabrica<TEscCustomPos>()},
        {TPosPrinterModelo::ppEscPosStar, fabrica<TEscPosStar>()},
        {TPosPrinterModelo::ppEscZJiang, fabrica<TEscZJiang>()},
        {TPosPrinterModelo::ppEscGPrinter, fabrica<TEscGPrinter>()},
        {TPosPrinterModelo::ppEscDatecs, fabrica<TEscDatecs>()},
        {TPosPrinterModelo::ppEscSunmi, fabrica<TEscSunmi>()},
    };
    return modelos;
}

}  // namespace

std::unique_ptr<TPosPrinterClass> CriaModelo(TPosPrinterModelo modelo,
                                             TPosImpressoraDoModelo& impressora) {
    const auto it = registro().find(modelo);
    if (it != registro().end()) {
        // Each call builds a fresh object, and the caller owns it.
        return it->second(impressora);
    }
    // ppTexto, and any model without a class of its own: text only, every font the same width.
    auto texto = std::make_unique<TPosPrinterClass>(impressora);
    texto->RazaoColunaFonte = {1.0, 1.0};
    return texto;
}
