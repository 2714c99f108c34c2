/*
 * Tests Dinheiro as a fixed-point amount counted in ten-thousandths, so 1234,5 is 12345000 units.
 * Values entered from double, screen text or a product are rounded half to even at the fourth
 * decimal, and Arredondado rounds to fewer decimals the same way. Sums stay exact, and results
 * print as screen text or SQL text. Arithmetic that leaves the int64 range throws
 * std::overflow_error rather than wrapping.
 */
#include "valores/dinheiro.h"

#include <gtest/gtest.h>

namespace {

TEST(Dinheiro, EntersRoundedHalfToEven) {
    // Exact halves of a unit go to the even neighbour: 0,00015 is 1,5 units and becomes 2, while
    // 0,00025 is 2,5 units and also becomes 2. 0,000051 is just over half, so it goes up to 1.
    struct Caso {
        double valor;
        int64_t unidades;
    } casos[] = {
        {1234.5, 12345000}, {0.00005, 0},   {0.00015, 2},        {0.00025, 2},
        {0.00035, 4},       {-0.00015, -2}, {2.675, 26750},      {0.1, 1000},
        {1e-9, 0},          {0.000051, 1},  {12.50 * 3, 375000}, {0.03125, 312},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Dinheiro::DeDouble(c.valor).Unidades(), c.unidades) << c.valor;
    }
}

TEST(Dinheiro, SumsWithoutFloatingPointDrift) {
    Dinheiro total;
    for (int i = 0; i < 1000; ++i) {
        total += Dinheiro::DeDouble(0.1);
    }
    // A thousand additions of 1000 units give exactly 1000000 units, so no floating-point error
    // builds up.
    EXPECT_EQ(total.Unidades(), 1000 * 1000);
    EXPECT_DOUBLE_EQ(total.ParaDouble(), 100.0);
}

TEST(Dinheiro, ReadsScreenTextAndUnreadableCountsAsZero) {
    EXPECT_EQ(Dinheiro::DeTexto("1.234,50").Unidades(), 12345000);
    EXPECT_EQ(Dinheiro::DeTexto("-2,5").Unidades(), -25000);
    // Unreadable and empty text both yield zero rather than an error, so the result alone cannot
    // tell them from "0".
    EXPECT_EQ(Dinheiro::DeTexto("abc").Unidades(), 0);
    EXPECT_EQ(Dinheiro::DeTexto("").Unidades(), 0);
}

TEST(Dinheiro, RoundsToFewerDecimalsHalfToEven) {
    // Two decimals keep the units at multiples of 100. 12350 is an exact half above an odd 3, so
    // it rounds to 12400. 12250 sits above an even 2, so it stays at 12200.
    EXPECT_EQ(Dinheiro::DeUnidades(12345).Arredondado(2).Unidades(), 12300);  // 1,2345 -> 1,23
    EXPECT_EQ(Dinheiro::DeUnidades(12350).Arredondado(2).Unidades(), 12400);  // 1,235 -> 1,24
    EXPECT_EQ(Dinheiro::DeUnidades(12250).Arredondado(2).Unidades(), 12200);  // 1,225 -> 1,22
    EXPECT_EQ(Dinheiro::DeUnidades(-12250).Arredondado(2).Unidades(), -12200);
    EXPECT_EQ(Dinheiro::DeUnidades(12251).Arredondado(2).Unidades(), 12300);
}

}  // namespace

namespace {

TEST(Dinheiro, MultipliesAndDividesInFixedPointAndWritesItsShortestText) {
    const Dinheiro cem = Dinheiro::DeTexto("100");
    EXPECT_EQ(cem.Dividido(Dinheiro::DeTexto("3"))->Unidades(), 333333);
    // 2/3 is 0,66666…, which rounds to 0,6667 at the fourth decimal. Dividing by zero gives an
    // empty optional instead of throwing.
    EXPECT_EQ(Dinheiro::DeTexto("2").Dividido(Dinheiro::DeTexto("3"))->Unidades(), 6667);
    EXPECT_FALSE(cem.Dividido(Dinheiro()).has_value());
    // 0,0001 × 0,5 is half a unit and rounds to the even 0. 0,0003 × 0,5 is 1,5 units and rounds
    // to 2.
    EXPECT_EQ(Dinheiro::DeTexto("0,0001").Vezes(Dinheiro::DeTexto("0,5")).Unidades(), 0);  // even
    EXPECT_EQ(Dinheiro::DeTexto("0,0003").Vezes(Dinheiro::DeTexto("0,5")).Unidades(), 2);
    EXPECT_EQ(Dinheiro::DeTexto("-2,5").Vezes(Dinheiro::DeTexto("4")).ParaTexto(), "-10");
    // ParaSql writes a point decimal and drops trailing zeros, so "50" has no fraction and
    // "0,0001" keeps all four decimals.
    const std::pair<const char*, const char*> textos[] = {
        {"50", "50"}, {"16,67", "16.67"}, {"-0,5", "-0.5"}, {"0", "0"}, {"0,0001", "0.0001"}};
    for (const auto& [tela, sql] : textos) {
        EXPECT_EQ(Dinheiro::DeTexto(tela).ParaSql(), sql);
    }
    EXPECT_EQ(Dinheiro::DeTexto("16,67").ParaTexto(), "16,67");
}

TEST(Dinheiro, ArithmeticBeyondTheRangeThrowsInsteadOfWrapping) {
    // Doubling or tripling INT64_MAX - 1 exceeds the int64 range. Subtracting 5 from -INT64_MAX
    // falls below INT64_MIN.
    const Dinheiro enorme = Dinheiro::DeUnidades(INT64_MAX - 1);
    EXPECT_THROW(enorme + enorme, std::overflow_error);
    EXPECT_THROW(enorme * 3, std::overflow_error);
    EXPECT_THROW(enorme.Vezes(Dinheiro::DeTexto("2")), std::overflow_error);
    EXPECT_THROW(Dinheiro::DeUnidades(-INT64_MAX) - Dinheiro::DeUnidades(5), std::overflow_error);
}

}  // namespace
