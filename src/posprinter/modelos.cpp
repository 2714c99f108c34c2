#include "modelos.h"

#include "esc_pos_epson.h"

#include <functional>
#include <map>

namespace {

using Fabrica = std::function<std::unique_ptr<TPosPrinterClass>(TPosPrinter&)>;

template <typename Modelo>
Fabrica fabrica() {
    return [](TPosPrinter& p) { return std::make_unique<Modelo>(p); };
}

const std::map<TPosPrinterModelo, Fabrica>& registro() {
    static const std::map<TPosPrinterModelo, Fabrica> modelos{
        {TPosPrinterModelo::ppEscPosEpson, fabrica<TEscPosEpson>()},
    };
    return modelos;
}

}  // namespace

std::unique_ptr<TPosPrinterClass> CriaModelo(TPosPrinterModelo modelo, TPosPrinter& impressora) {
    const auto it = registro().find(modelo);
    if (it != registro().end()) {
        return it->second(impressora);
    }
    // ppTexto, and any model without a class of its own: text only, every font the same width.
    auto texto = std::make_unique<TPosPrinterClass>(impressora);
    texto->RazaoColunaFonte = {1.0, 1.0};
    return texto;
}
