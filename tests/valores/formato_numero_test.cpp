/*
 * Tests number formatting and reading in the screen's notation, which uses a dot for thousands and
 * a comma for decimals. FormatFloat applies a mask in which ',' asks for grouping, '.' marks the
 * decimal point and '0' forces a digit. FloatToStr writes the shortest general form with a comma,
 * and FloatToSql writes the same form with a point. LerNumeroTela accepts screen text only.
 * QuantidadeNaTela picks the number of decimals from the unit.
 */
#include "valores/formato_numero.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatFloat, FormatsOfTheRegister) {
    // Rounding can carry into a new group, so 999,995 becomes "1.000,00". A negative that rounds
    // to zero prints without a sign. A literal '-' in the mask prints even for 0. Zeros in the
    // mask set a minimum width, never a maximum. Text after ';' formats negatives.
    struct Caso {
        const char* formato;
        double valor;
        const char* esperado;
    } casos[] = {
        {"##,##0.00", 1234.5, "1.234,50"},
        {"##,##0.00", 0, "0,00"},
        {"##,##0.00", 0.5, "0,50"},
        {"##,##0.00", -1234.5, "-1.234,50"},
        {"##,##0.00", 1234567.891, "1.234.567,89"},
        {"##,##0.00", 999.995, "1.000,00"},
        {"##,##0.00", 1.005, "1,01"},  // rounded on 15 significant digits, half away from zero
        {"##,##0.00", 2.675, "2,68"},
        {"##,##0.00", -0.001, "0,00"},
        {"-##,##0.00", 5, "-5,00"},
        {"-##,##0.00", 0, "-0,00"},
        {"0000", 42, "0042"},
        {"0000", 12345, "12345"},
        {"000000", 678, "000678"},
        {"00", 3, "03"},
        {"00", 120, "120"},
        {",0.00;-,0.00", 1234.5, "1.234,50"},
        {",0.00;-,0.00", -1234.5, "-1.234,50"},
        {",0.00;-,0.00", 0, "0,00"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(FormatFloat(c.formato, c.valor), QString::fromUtf8(c.esperado))
            << c.formato << " " << c.valor;
    }
}

// Up to 15 significant digits are kept, so 0,1 + 0,2 shows as "0,3" and 1/3 stops after 15 threes.
// Below 0,0001, or from 1E15 up, the exponent form is used. No thousands separator is written.
TEST(FloatToStr, ShortestGeneralFormWithDecimalComma) {
    struct Caso {
        double valor;
        const char* esperado;
    } casos[] = {
        {50, "50"},         {2.5, "2,5"},
        {0.345, "0,345"},   {-12.75, "-12,75"},
        {0.1 + 0.2, "0,3"}, {1.0 / 3, "0,333333333333333"},
        {0, "0"},           {0.0001, "0,0001"},
        {0.00001, "1E-5"},  {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},     {1234.5, "1234,5"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(FloatToStr(c.valor), QString::fromUtf8(c.esperado)) << c.valor;
    }
    EXPECT_EQ(FloatToSql(1234.5), "1234.5");
}

// Surrounding spaces, a leading comma and an exponent are accepted. A point decimal, a thousands
// dot, a lone sign or comma, a second comma or trailing letters give an empty optional, unlike
// Dinheiro::DeTexto, which returns zero.
TEST(LerNumeroTela, ReadsScreenNotationOnly) {
    struct Caso {
        const char* texto;
        std::optional<double> esperado;
    } casos[] = {
        {"0,5", 0.5},
        {"1234,50", 1234.5},
        {" -2,5 ", -2.5},
        {"3", 3},
        {",5", 0.5},
        {"1E3", 1000},
        {"0,00001", 0.00001},
        {"abc", {}},
        {"1.5", {}},
        {"1.234,50", {}},
        {"", {}},
        {"-", {}},
        {",", {}},
        {"1,2,3", {}},
        {"12a", {}},
    };
    for (const auto& c : casos) {
        const auto lido = LerNumeroTela(QString::fromUtf8(c.texto));
        // The assert ends the test before an empty optional could be dereferenced below.
        ASSERT_EQ(lido.has_value(), c.esperado.has_value()) << c.texto;
        if (lido) {
            EXPECT_DOUBLE_EQ(*lido, *c.esperado) << c.texto;
        }
    }
}

// A weight keeps its grams on every screen ("0,750", not "0,75"); any other quantity shows the
// digits it has, up to three decimals.
TEST(QuantidadeNaTela, AWeightAlwaysShowsItsThreeDecimals) {
    struct Caso {
        const char* quantidade;
        const char* und;
        const char* esperado;
    } casos[] = {
        {"0,75", "KG", "0,750"},
        {"2,5", " kg\t", "2,500"},
        {"1", "Kg", "1,000"},
        {"0,2698224852071", "KG", "0,270"},  // a scale label's division
        {"1234,5", "KG", "1.234,500"},
        {"0,75", "UN", "0,75"},
        {"2", "UN", "2"},
        {"0,2698224852071", "", "0,27"},
        {"1000", "", "1.000"},
        {"abc", "KG", "abc"},
    };
    // The unit "KG" is matched ignoring case and surrounding whitespace, and a weight is rounded
    // to exactly three decimals. Other units keep up to three decimals without trailing zeros.
    // Both get the thousands dot, and text that cannot be read comes back unchanged.
    for (const auto& c : casos) {
        EXPECT_EQ(QuantidadeNaTela(c.quantidade, c.und).toStdString(), c.esperado)
            << c.quantidade << " " << c.und;
    }
}

}  // namespace
