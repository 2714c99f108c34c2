// The BMP and the ASCII-art readers of the <bmp> tag.
#include "posprinter/comum/pos_imagem.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    (void)ImagemDeBmp(bytes);
    (void)ImagemDeArteAscii(bytes);
    return 0;
}
