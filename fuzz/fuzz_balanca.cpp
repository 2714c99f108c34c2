// The scale-label decoder, with a pattern and a label from the input.
#include "selling/in_store.h"

#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QString texto =
        QString::fromLatin1(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    const qsizetype meio = texto.indexOf(u'\n');
    TInStore etiqueta;
    try {
        etiqueta.SetCodificacao(meio < 0 ? QStringLiteral("2CCCCTTTTTTTD") : texto.left(meio));
        etiqueta.Desmembrar(meio < 0 ? texto : texto.mid(meio + 1));
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
