// Numbers typed in screen notation, and the money they make.
#include "valores/dinheiro.h"
#include "valores/formato_numero.h"

#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    // Only text that LerNumeroTela accepts is written back, both with the grouped two-decimal mask
    // and plainly.
    if (const auto n = LerNumeroTela(texto)) {
        (void)FormatFloat("##,##0.00", *n);
        (void)FloatToStr(*n);
    }
    // Only overflow_error is caught, so any other exception from parsing or arithmetic reaches the
    // fuzzer.
    try {
        const Dinheiro d = Dinheiro::DeTexto(texto);
        (void)(d + d).ParaTexto();
        (void)d.Vezes(d).Dividido(d);
    } catch (const std::overflow_error&) {
    }
    return 0;
}
