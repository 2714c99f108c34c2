#pragma once

#include <QString>
#include <compare>
#include <cstdint>

// An amount in whole units of 1/10000, the fixed point in which the register adds up money.
// A number enters as its product with 10000 rounded half to even.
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

    constexpr Dinheiro operator+(Dinheiro o) const { return Dinheiro(unidades_ + o.unidades_); }
    constexpr Dinheiro operator-(Dinheiro o) const { return Dinheiro(unidades_ - o.unidades_); }
    constexpr Dinheiro operator-() const { return Dinheiro(-unidades_); }
    Dinheiro& operator+=(Dinheiro o) {
        unidades_ += o.unidades_;
        return *this;
    }
    Dinheiro& operator-=(Dinheiro o) {
        unidades_ -= o.unidades_;
        return *this;
    }
    constexpr auto operator<=>(const Dinheiro&) const = default;

private:
    constexpr explicit Dinheiro(int64_t unidades) : unidades_(unidades) {}
    int64_t unidades_ = 0;
};
