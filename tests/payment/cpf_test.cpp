/*
 * Checks CpfValido on CPFs with right and wrong check digits, with repeated digits, with wrong
 * lengths and with stray characters.
 */
#include "payment/cpf.h"

#include <gtest/gtest.h>

namespace {

TEST(CpfValido, PublishedCheckDigitRule) {
    // '.', '-' and '/' between the digits are accepted, while spaces or a letter make the CPF
    // invalid. Eleven equal digits are refused even though their check digits agree.
    const std::pair<const char*, bool> casos[] = {
        {"529.982.247-25", true},  {"52998224725", true},     {"111.444.777-35", true},
        {"390.533.447-05", true},  {"529.982.247-24", false}, {"529.982.247-15", false},
        {"111.111.111-11", false}, {"000.000.000-00", false}, {"", false},
        {"   .   .   -  ", false}, {"5299822472", false},     {"529982247251", false},
        {"529 982 247 25", false}, {"529/982.247-25", true},  {"52998224a25", false},
    };
    for (const auto& [texto, valido] : casos) {
        EXPECT_EQ(CpfValido(QString::fromUtf8(texto)), valido) << texto;
    }
}

}  // namespace
