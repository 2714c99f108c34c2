/*
 * Feeds each key sequence to a fresh Calculadora and checks the display. Commas are decimal marks
 * and operators apply left to right. Dividing by zero shows Erro until C clears it, and < deletes
 * the last digit typed.
 */
#include "selling/calculadora.h"

#include <gtest/gtest.h>

namespace {

QString calcula(const char* teclas) {
    Calculadora c;
    for (const char* t = teclas; *t; ++t) {
        c.Tecla(QChar::fromLatin1(*t));
    }
    return c.Visor();
}

TEST(Calculadora, KeySequences) {
    EXPECT_EQ(calcula("12,5*3="), "37,5");
    EXPECT_EQ(calcula("10-2,5="), "7,5");
    EXPECT_EQ(calcula("1+2*3="), "9");  // left to right, as on a pocket calculator
    EXPECT_EQ(calcula("7/2="), "3,5");
    EXPECT_EQ(calcula("7/0="), "Erro");
    EXPECT_EQ(calcula("7/0=C5+1="), "6");
    EXPECT_EQ(calcula("123<4="), "124");
    EXPECT_EQ(calcula(",5+,5="), "1");
}

}  // namespace
