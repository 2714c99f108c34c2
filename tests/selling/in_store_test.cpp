/*
 * Checks how TInStore splits an in-store EAN-13 label by the pattern given to SetCodificacao into
 * Codigo, Total, Peso and DV. Refusals come as std::invalid_argument carrying the message shown.
 */
#include "selling/in_store.h"

#include <gtest/gtest.h>

namespace {

// Returns the exception's text, or a marker when the label is accepted.
QString mensagemDe(TInStore& d, const QString& etiqueta) {
    try {
        d.Desmembrar(etiqueta);
    } catch (const std::invalid_argument& e) {
        return QString::fromUtf8(e.what());
    }
    return "(no error)";
}

TEST(TInStore, PatternAndPrefix) {
    TInStore d;
    d.SetCodificacao("2CCCCTTTTTTTD");
    // The pattern's leading fixed digit is the prefix; neither a pattern starting with C nor the
    // 20XX one gives any.
    EXPECT_EQ(d.Prefixo(), "2");
    d.SetCodificacao("CCCCCPPPPPPPD");
    EXPECT_EQ(d.Prefixo(), "");
    d.SetCodificacao("20XXPPPPPPPPD");
    EXPECT_EQ(d.Prefixo(), "");
}

TEST(TInStore, DecodesALabel) {
    TInStore d;
    d.SetCodificacao("2CCCCTTTTTTTD");
    // 2 1001 0000634 + check digit: product 1001, total 6,34.
    const QString base = "210010000634";
    const QString etiqueta = base + QString::number(TInStore::DigitoEan13(base));
    d.Desmembrar(etiqueta);
    EXPECT_EQ(d.Codigo, "1001");
    EXPECT_DOUBLE_EQ(d.Total, 6.34);
    EXPECT_DOUBLE_EQ(d.Peso, 0);
    EXPECT_EQ(d.DV, etiqueta.right(1));

    d.SetCodificacao("2CCCCPPPPPPPD");
    d.OnGetPrecoUnitario = [](const QString&) { return 20.0; };
    // The seven P digits read as kilos with three decimals, so 0000500 is 0,5. At the unit price
    // of 20 from OnGetPrecoUnitario, Total is 10.
    const QString pesada = "210010000500";
    d.Desmembrar(pesada + QString::number(TInStore::DigitoEan13(pesada)));
    EXPECT_DOUBLE_EQ(d.Peso, 0.5);
    EXPECT_DOUBLE_EQ(d.Total, 10.0);
}

TEST(TInStore, Refusals) {
    TInStore d;
    d.SetCodificacao("2CCCC");
    EXPECT_EQ(mensagemDe(d, "2100100006344"), "Codificação inválida!");
    d.SetCodificacao("2CCCCTTTTTTTD");
    EXPECT_EQ(mensagemDe(d, "21001"), "Código EAN13 inválido!");
    EXPECT_EQ(mensagemDe(d, "2100100006340"), "Digito verificador do código EAN13 inválido!");
    EXPECT_EQ(mensagemDe(d, "21001000063X4"), "Digito verificador do código EAN13 inválido!");
    // Odd positions sum to 7+9+2+4+6+8 = 36 and even ones to 8+1+3+5+7+9 = 33, tripled to 99. The
    // sum is 135, so the digit is 10 - 5 = 5.
    EXPECT_EQ(TInStore::DigitoEan13("789123456789"), 5);
    EXPECT_EQ(TInStore::DigitoEan13("789600000001"), 9);
}

}  // namespace
