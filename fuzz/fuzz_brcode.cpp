// The PIX BR Code reader on any text (a bank's answer is outside input), and the writer on what
// the reader took: what one writes the other reads.
#include "pix/br_code.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(dados),
                                            static_cast<qsizetype>(tamanho));
    QString erro;
    const auto lido = BrCode::Le(texto, &erro);
    if (!lido || lido->chave.isEmpty()) {
        return 0;
    }
    try {
        const QString payload = BrCode::Estatico(
            {lido->chave, lido->nome, lido->cidade, lido->txid, lido->descricao, lido->centavos});
        const auto relido = BrCode::Le(payload, &erro);
        if (!relido || relido->chave != lido->chave || relido->centavos != lido->centavos) {
            std::abort();  // the writer wrote what its own reader refuses
        }
    } catch (const std::invalid_argument&) {
        // fields a bank took that this writer would not write (a transaction id with symbols)
    }
    return 0;
}
