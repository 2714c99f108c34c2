/*
 * Tests Dinheiro, which holds money as a whole number of units, four decimal places. From the
 * cases, 1234.5 enters as 12345000 units. Exact halves round to the even neighbour, both when
 * entering from a double and when rounding to fewer decimals, and text that cannot be read counts
 * as zero.
 */
#include "data/dinheiro.h"

#include <gtest/gtest.h>

namespace {

TEST(Dinheiro, EntersRoundedHalfToEven) {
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
    // A thousand additions of 0.1, at 1000 units each, give exactly 1000000 units.
    for (int i = 0; i < 1000; ++i) {
        total += Dinheiro::DeDouble(0.1);
    }
    EXPECT_EQ(total.Unidades(), 1000 * 1000);
    EXPECT_DOUBLE_EQ(total.ParaDouble(), 100.0);
}

TEST(Dinheiro, ReadsScreenTextAndUnreadableCountsAsZero) {
    // Text uses a dot for thousands and a comma for decimals.
    EXPECT_EQ(Dinheiro::DeTexto("1.234,50").Unidades(), 12345000);
    EXPECT_EQ(Dinheiro::DeTexto("-2,5").Unidades(), -25000);
    EXPECT_EQ(Dinheiro::DeTexto("abc").Unidades(), 0);
    EXPECT_EQ(Dinheiro::DeTexto("").Unidades(), 0);
}

TEST(Dinheiro, RoundsToFewerDecimalsHalfToEven) {
    EXPECT_EQ(Dinheiro::DeUnidades(12345).Arredondado(2).Unidades(), 12300);  // 1,2345 -> 1,23
    EXPECT_EQ(Dinheiro::DeUnidades(12350).Arredondado(2).Unidades(), 12400);  // 1,235 -> 1,24
    EXPECT_EQ(Dinheiro::DeUnidades(12250).Arredondado(2).Unidades(), 12200);  // 1,225 -> 1,22
    EXPECT_EQ(Dinheiro::DeUnidades(-12250).Arredondado(2).Unidades(), -12200);
    // 12251 is past the half, so it rounds up to 12300.
    EXPECT_EQ(Dinheiro::DeUnidades(12251).Arredondado(2).Unidades(), 12300);
}

}  // namespace
