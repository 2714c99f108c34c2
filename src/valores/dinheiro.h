#pragma once

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

// An amount in whole units of 1/10000, the fixed point in which the register adds up money.
// A number enters as its product with 10000 rounded half to even. Arithmetic is checked: a result
// beyond the type's range throws std::overflow_error instead of wrapping.
class Dinheiro {
public:
    static constexpr int64_t Escala = 10000;

    constexpr Dinheiro() = default;
    static constexpr Dinheiro DeUnidades(int64_t unidades) { return Dinheiro(unidades); }
    static Dinheiro DeDouble(double valor);
    // Screen notation ("1.234,50", "-2,5"); a text that is not a number counts as 0.
    static Dinheiro DeTexto(const QString& texto);

    constexpr int64_t Unidades() const { return unidades_; }
    double ParaDouble() const { return static_cast<double>(unidades_) / Escala; }
    // Rounds to `casas` decimals (0 to 4), half to even.
    Dinheiro Arredondado(int casas) const;

    Dinheiro operator+(Dinheiro o) const { return Dinheiro(soma(unidades_, o.unidades_)); }
    Dinheiro operator-(Dinheiro o) const {
        return Dinheiro(soma(unidades_, negativo(o.unidades_)));
    }
    Dinheiro operator-() const { return Dinheiro(negativo(unidades_)); }
    Dinheiro& operator+=(Dinheiro o) { return *this = *this + o; }
    Dinheiro& operator-=(Dinheiro o) { return *this = *this - o; }
    // Times a whole number, exactly.
    Dinheiro operator*(int64_t fator) const;
    // The fixed-point product, rounded half to even to 4 decimals.
    Dinheiro Vezes(Dinheiro o) const;
    // The exact product rounded to cents once, half away from zero as the server's ROUND and the
    // screen's format round (an item's amount: price times quantity, 2,5 x 33,33 = 83,33).
    Dinheiro VezesEmCentavos(Dinheiro o) const;
    // The fixed-point quotient, rounded half to even to 4 decimals; nothing for a division by 0.
    std::optional<Dinheiro> Dividido(Dinheiro divisor) const;
    // Shortest decimal text: "50", "16,67", "-0,5" (decimal comma) and the same with a point.
    QString ParaTexto() const;
    QString ParaSql() const;
    constexpr auto operator<=>(const Dinheiro&) const = default;

private:
    constexpr explicit Dinheiro(int64_t unidades) : unidades_(unidades) {}
    static int64_t soma(int64_t a, int64_t b);
    static int64_t negativo(int64_t a);
    int64_t unidades_ = 0;
};
