/*
 * Tests text helpers used on screen and SQL values: digit extraction with a fallback, comma and
 * dot substitution, and removal of accents and some symbols.
 */
#include "valores/texto.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* entrada;
    const char* esperado;
};

// Only ASCII 0–9 survive. Eleven zeros replace the result only when no digit is left, so "0" stays
// "0".
TEST(SoNumeros, KeepsDigitsOrElevenZeros) {
    const Caso casos[] = {
        {"12.345-6", "123456"}, {"ABC", "00000000000"},
        {"", "00000000000"},    {"0", "0"},
        {" 7 8 ", "78"},        {"(19)99876-5432", "19998765432"},
        {"١٢٣", "00000000000"},  // other scripts' digits are not decimal digits here
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(SoNumeros(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado))
            << c.entrada;
    }
}

// Dots must be removed before commas become dots; in the other order the decimal point is stripped
// along with the thousands dots.
TEST(TrocaVirgulaRetiraPonto, OrderMattersForSql) {
    EXPECT_EQ(TrocaVirgula("1.234,50"), "1.234.50");
    EXPECT_EQ(RetiraPonto(TrocaVirgula("1.234,50")), "123450");  // the decimal position is lost
    EXPECT_EQ(TrocaVirgula(RetiraPonto("1.234,50")), "1234.50");
    EXPECT_EQ(TrocaVirgula("a,b,,c"), "a.b..c");
    EXPECT_EQ(RetiraPonto("..1.2."), "12");
}

TEST(RetiraAcentuacao, ReplacesTheTableAndKeepsTheRest) {
    // Accented letters listed here map to their base letter, and the listed symbols become spaces.
    // Characters outside the table, such as Å, Ø, '"' and '%', pass through unchanged.
    const Caso casos[] = {
        {"AÇÃO & Cia", "ACAO   Cia"},
        {"ÀÁÂÃÄ ÈÉÊË ÌÍÎÏ ÒÓÔÕÖ ÙÚÛÜ ÇÑ", "AAAAA EEEE IIII OOOOO UUUU CN"},
        {"àáâãä èéêë ìíîï òóôõö ùúûü çñ", "aaaaa eeee iiii ooooo uuuu cn"},
        {"#&'<>|§ª²³´¹º", "             "},
        {"Å Ý ý ÿ Ø \" % õ", "Å Ý ý ÿ Ø \" % o"},
        {"", ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(RetiraAcentuacao(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado))
            << c.entrada;
    }
}

}  // namespace
