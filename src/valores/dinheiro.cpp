/*
 * Implements the checked fixed-point arithmetic of Dinheiro, whose value is a signed count of
 * 1/10000 units. Sums, negation and whole-number multiples use the compiler's overflow builtins
 * and also refuse INT64_MIN, which keeps the range symmetric so that negating any stored value is
 * valid. Products and quotients of two amounts are formed in 128 bits and brought back to scale by
 * a single rounding step in the helper functions. Conversion from double works on the decimal
 * digits printed by snprintf, and ParaSql and ParaTexto print the units back as the shortest
 * decimal text.
 */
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
    // Truncating division first, then the remainder decides the rounding. With 25/10, q is 2, r is
    // 5 and dobro is 10, a tie with q even, so the result stays 2. With 35/10, q is 3 and odd, so
    // the result becomes 4. The divisor is taken as positive because dobro is compared with it
    // directly.
    int64_t q = valor / divisor;
    const int64_t r = valor % divisor;
    const int64_t dobro = 2 * (r < 0 ? -r : r);
    if (dobro > divisor || (dobro == divisor && (q % 2) != 0)) {
        // Truncation went toward zero, so the step away from zero follows the sign of valor:
        // -35/10 truncates to -3, which is odd, and ends at -4.
        q += valor < 0 ? -1 : 1;
    }
    return q;
}

// Same rounding, but the divisor may be negative, as when dividing by a negative amount. The
// remainder is therefore compared with |divisor|, and the step follows the sign of the exact
// quotient.
int64_t divideMeioParaPar128(__int128 valor, __int128 divisor) {
    __int128 q = valor / divisor;
    const __int128 r = valor % divisor;
    const __int128 dobro = 2 * (r < 0 ? -r : r);
    const __int128 absDivisor = divisor < 0 ? -divisor : divisor;
    if (dobro > absDivisor || (dobro == absDivisor && (q % 2) != 0)) {
        q += ((valor < 0) != (divisor < 0)) ? -1 : 1;
    }
    // The bound is ±INT64_MAX, the same symmetric range that soma and negativo enforce.
    if (q > INT64_MAX || q < -INT64_MAX) {
        throw std::overflow_error("Valor fora dos limites");
    }
    return static_cast<int64_t>(q);
}

}  // namespace

int64_t Dinheiro::soma(int64_t a, int64_t b) {
    int64_t r;
    // INT64_MIN is refused as well, so a later negativo of any result cannot overflow.
    if (__builtin_add_overflow(a, b, &r) || r == INT64_MIN) {
        throw std::overflow_error("Valor fora dos limites");
    }
    return r;
}

int64_t Dinheiro::negativo(int64_t a) {
    if (a == INT64_MIN) {
        throw std::overflow_error("Valor fora dos limites");
    }
    return -a;
}

Dinheiro Dinheiro::operator*(int64_t fator) const {
    int64_t r;
    if (__builtin_mul_overflow(unidades_, fator, &r) || r == INT64_MIN) {
        throw std::overflow_error("Valor fora dos limites");
    }
    return Dinheiro(r);
}

Dinheiro Dinheiro::Vezes(Dinheiro o) const {
    // A product of two unit counts carries scale 10000², so it is divided by Escala once. For 1,5
    // × 2: 15000 × 20000 = 300000000, and dividing by 10000 gives 30000 units, which is 3.
    return Dinheiro(divideMeioParaPar128(static_cast<__int128>(unidades_) * o.unidades_, Escala));
}

Dinheiro Dinheiro::VezesEmCentavos(Dinheiro o) const {
    // kCentavo is 100 units. Adding half the divisor before the truncating division rounds
    // |produto| half away from zero, and the sign is restored afterwards. For 2,5 × 33,33: 25000 ×
    // 333300 = 8332500000, the divisor is 1000000, and (8332500000 + 500000) / 1000000 = 8333
    // cents.
    constexpr int64_t kCentavo = Escala / 100;
    const __int128 produto = static_cast<__int128>(unidades_) * o.unidades_;
    const __int128 divisor = static_cast<__int128>(Escala) * kCentavo;
    const __int128 centavos = ((produto < 0 ? -produto : produto) + divisor / 2) / divisor;
    // This bound keeps the final multiplication by kCentavo from overflowing.
    if (centavos > INT64_MAX / kCentavo) {
        throw std::overflow_error("Valor fora dos limites");
    }
    const int64_t c = static_cast<int64_t>(centavos);
    return Dinheiro(produto < 0 ? -c : c) * kCentavo;
}

std::optional<Dinheiro> Dinheiro::Dividido(Dinheiro divisor) const {
    // The zero check comes before the helper, which would otherwise divide by zero.
    if (divisor.unidades_ == 0) {
        return std::nullopt;
    }
    // The dividend is scaled up by Escala first so the quotient keeps four decimals: 1 / 3 gives
    // 100000000 / 30000 = 3333,3…, rounded to 3333 units.
    return Dinheiro(
        divideMeioParaPar128(static_cast<__int128>(unidades_) * Escala, divisor.unidades_));
}

QString Dinheiro::ParaSql() const {
    // The magnitude is computed in unsigned arithmetic, so negation cannot overflow.
    const uint64_t absoluto =
        unidades_ < 0 ? uint64_t(0) - static_cast<uint64_t>(unidades_) : uint64_t(unidades_);
    QString texto = QString::number(absoluto / Escala);
    // The fraction is padded to four digits and its trailing zeros are then dropped. 12345 units
    // gives "1.2345", and 5000 units gives "0" and "5", which prints as "0.5".
    QString fracao = QString::number(absoluto % Escala).rightJustified(4, u'0');
    while (fracao.endsWith(u'0')) {
        fracao.chop(1);
    }
    if (!fracao.isEmpty()) {
        texto += u'.' + fracao;
    }
    // Zero is never negative, so zero always prints as "0".
    return unidades_ < 0 ? u'-' + texto : texto;
}

QString Dinheiro::ParaTexto() const {
    QString texto = ParaSql();
    // ParaSql's only point is the decimal one, because it emits no thousands separators.
    texto.replace(u'.', u',');
    return texto;
}

Dinheiro Dinheiro::DeDouble(double valor) {
    // NaN and infinities give the zero amount rather than throwing.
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
    // inteiros is the number of digits of 0.digitos that lie before the fifth decimal, which is
    // the digit count of the unit total. For 12.5, that is 0.125 × 10^2, so 6 digits and 125000
    // units.
    const int inteiros = expoente + 4;
    // More than 18 digits could exceed int64, so the value saturates at ±INT64_MAX instead of
    // throwing.
    if (inteiros > 18) {
        return Dinheiro(valor < 0 ? -INT64_MAX : INT64_MAX);
    }
    int64_t unidades = 0;
    for (int i = 0; i < inteiros; ++i) {
        // Positions beyond the 15 known digits count as zeros.
        unidades = unidades * 10 + (i < 15 ? digitos[i] - '0' : 0);
    }
    // resto holds the digits below one unit. A value under one unit gets -inteiros leading zeros:
    // 0,000001 gives inteiros -1 and resto "01…", which rounds down to 0.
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
    // passo is 10^(4−casas). With casas 2 it is 100, so 12345 units divide to 123 remainder 45,
    // which rounds down to 12300, i.e. 1,23. For casas of 4 or more the loop does not run and
    // passo stays 1.
    int64_t passo = 1;
    for (int i = casas; i < 4; ++i) {
        passo *= 10;
    }
    return Dinheiro(divideMeioParaPar(unidades_, passo) * passo);
}
