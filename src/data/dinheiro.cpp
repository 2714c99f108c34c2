#include "dinheiro.h"

#include "formato_numero.h"
#include "texto.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Integer division rounding half to even.
int64_t divideMeioParaPar(int64_t valor, int64_t divisor) {
    int64_t q = valor / divisor;
    const int64_t r = valor % divisor;
    const int64_t dobro = 2 * (r < 0 ? -r : r);
    if (dobro > divisor || (dobro == divisor && (q % 2) != 0)) {
        q += valor < 0 ? -1 : 1;
    }
    return q;
}

}  // namespace

Dinheiro Dinheiro::DeDouble(double valor) {
    if (!std::isfinite(valor) || valor == 0) {
        return Dinheiro();
    }
    // The number as its 15 significant decimal digits (what it was typed or stored as), then
    // scaled by 10000 and rounded half to even on those digits: 0,00015 gives 2 units, as a
    // person expects, although the binary double lies a little below the half.
    char texto[40];
    std::snprintf(texto, sizeof texto, "%.14e", std::fabs(valor));
    const std::string s(texto);  // d.dddddddddddddde±XX
    const std::string digitos = s.substr(0, 1) + s.substr(2, 14);
    const int expoente = std::atoi(s.c_str() + s.find('e') + 1) + 1;  // value = 0.digitos × 10^e
    const int inteiros = expoente + 4;
    if (inteiros > 18) {
        return Dinheiro(valor < 0 ? INT64_MIN : INT64_MAX);
    }
    int64_t unidades = 0;
    for (int i = 0; i < inteiros; ++i) {
        unidades = unidades * 10 + (i < 15 ? digitos[i] - '0' : 0);
    }
    const std::string resto = inteiros >= 15  ? std::string()
                              : inteiros <= 0 ? std::string(-inteiros, '0') + digitos
                                              : digitos.substr(inteiros);
    if (!resto.empty()) {
        const bool acimaDaMetade =
            resto[0] > '5' ||
            (resto[0] == '5' && resto.find_first_not_of('0', 1) != std::string::npos);
        const bool metade = resto[0] == '5' && !acimaDaMetade;
        if (acimaDaMetade || (metade && unidades % 2 != 0)) {
            ++unidades;
        }
    }
    return Dinheiro(valor < 0 ? -unidades : unidades);
}

Dinheiro Dinheiro::DeTexto(const QString& texto) {
    const auto valor = LerNumeroTela(RetiraPonto(texto));
    return valor ? DeDouble(*valor) : Dinheiro();
}

Dinheiro Dinheiro::Arredondado(int casas) const {
    int64_t passo = 1;
    for (int i = casas; i < 4; ++i) {
        passo *= 10;
    }
    return Dinheiro(divideMeioParaPar(unidades_, passo) * passo);
}
