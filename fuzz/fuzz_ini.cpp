// The profile (INI) reader of the printer settings, read and written back.
#include "posprinter/comum/pos_ini.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const ArquivoIni ini = ArquivoIni::DeTexto(QString::fromUtf8(
        reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho)));
    const ArquivoIni relido = ArquivoIni::DeTexto(ini.Texto());
    for (const QString& secao : ini.Secoes()) {
        for (const QString& chave : ini.Chaves(secao)) {
            (void)relido.Inteiro(secao, chave, 0);
        }
    }
    return 0;
}
