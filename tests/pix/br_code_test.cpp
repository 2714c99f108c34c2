// The BR Code of PIX: published payloads, the faults of public generators, and a reader that
// takes back what the writer wrote.
#include "pix/br_code.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>

#include <stdexcept>

namespace {

const QString kBancoCentral =
    "00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-4266554400005204000053039865802BR59"
    "13Fulano de Tal6008BRASILIA62070503***63041D3D";
// A payload that is only read; its upper-case GUI must be kept as written.
const QString kBiblioteca =
    "00020126330014BR.GOV.BCB.PIX011111438374798520400005303986540510.005802BR5908John Doe6009Sao "
    "Paulo621205081234567863046A00";

TEST(BrCode, PublishedPayloads) {
    // Pins the CRC over a known input before any payload relies on it.
    EXPECT_EQ(BrCode::Crc16(QByteArray("123456789")), 0x29B1);  // the CRC's check value
    // The fields are key, name, city, txid, description (empty here) and cents. With std::nullopt
    // the amount field is left out.
    EXPECT_EQ(BrCode::Estatico({"123e4567-e12b-12d1-a456-426655440000",
                                "Fulano de Tal",
                                "BRASILIA",
                                "***",
                                {},
                                std::nullopt}),
              kBancoCentral);

    const auto bc = BrCode::Le(kBancoCentral);
    ASSERT_TRUE(bc);
    EXPECT_EQ(bc->chave, "123e4567-e12b-12d1-a456-426655440000");
    EXPECT_EQ(bc->nome, "Fulano de Tal");
    EXPECT_EQ(bc->txid, "***");
    // A payload with no amount reads back as an empty optional.
    EXPECT_FALSE(bc->centavos);

    QString erro;
    // Le takes an optional QString pointer that receives the reason for a refusal.
    const auto lib = BrCode::Le(kBiblioteca, &erro);
    ASSERT_TRUE(lib) << erro.toStdString();
    EXPECT_EQ(lib->gui, "BR.GOV.BCB.PIX");
    EXPECT_EQ(lib->chave, "11438374798");
    EXPECT_EQ(lib->centavos, 1000);
    EXPECT_EQ(lib->cidade, "Sao Paulo");
    EXPECT_EQ(lib->txid, "12345678");
}

// Faults seen in public generators, one row each.
TEST(BrCode, WhatPublicGeneratorsGetWrong) {
    // A phone key, a name and a city longer than their fields and with accents, and 19800 cents.
    const BrCode::Cobranca base{"+5511987654321",
                                "Mercado São João da Praça Ltda ME",
                                "São José dos Campos",
                                "F1C3P123",
                                {},
                                19800};
    const QString payload = BrCode::Estatico(base);
    const auto lido = BrCode::Le(payload);
    ASSERT_TRUE(lido);
    // The accents are dropped, then the name is cut to 25: "Mercado Sao Joao da Praca" is exactly
    // 25 characters. The city is cut to 15 the same way.
    EXPECT_EQ(lido->nome, "Mercado Sao Joao da Praca");  // no accents, 25 characters
    EXPECT_EQ(lido->cidade, "Sao Jose dos Ca");          // 15
    // 19800 cents is written "198.00": six characters after the id 54 and the length 06.
    EXPECT_TRUE(payload.contains("5406198.00"));         // 198 is 198.00, not 1,98
    // The txid goes in subfield 05 with length 08, inside field 62 of length 12.
    EXPECT_TRUE(payload.contains("62120508F1C3P123"));   // 62/05 present
    EXPECT_TRUE(payload.contains("+5511987654321"));

    struct Valor {
        qint64 centavos;
        const char* campo;
    };
    // Each row is an amount in cents and the field it must produce. 999999999999 becomes
    // "9999999999.99", 13 characters.
    for (const Valor& v : {Valor{1000, "540510.00"}, Valor{10, "54040.10"}, Valor{1, "54040.01"},
                           Valor{999999999999, "54139999999999.99"}}) {
        BrCode::Cobranca c = base;
        c.centavos = v.centavos;
        EXPECT_TRUE(BrCode::Estatico(c).contains(v.campo)) << v.campo;
    }
    // The CRC keeps its leading zeros: among a few thousand amounts some CRC is below 0x1000.
    bool zeroAEsquerda = false;
    // The loop tries amounts from 1 cent upward until some CRC falls below 0x1000. It then checks
    // that the CRC is written as four digits, with the zero after "6304".
    for (int i = 1; i < 5000 && !zeroAEsquerda; ++i) {
        BrCode::Cobranca c = base;
        c.centavos = i;
        const QString p = BrCode::Estatico(c);
        // The CRC covers the whole payload up to and including "6304", without its own four
        // characters.
        if (BrCode::Crc16(p.left(p.size() - 4).toUtf8()) < 0x1000) {
            zeroAEsquerda = true;
            EXPECT_TRUE(p.right(8).startsWith("63040")) << p.toStdString();
            EXPECT_TRUE(BrCode::Le(p)) << p.toStdString();
        }
    }
    EXPECT_TRUE(zeroAEsquerda);

    // Refused rather than written wrong.
    const auto recusa = [&](BrCode::Cobranca c) {
        EXPECT_THROW(BrCode::Estatico(c), std::invalid_argument) << c.txid.toStdString();
    };
    BrCode::Cobranca c = base;
    c.centavos = 0;
    recusa(c);
    // 1000000000000 cents is one cent-digit too many for the amount field.
    c.centavos = 1000000000000;  // 10.000.000.000,00 takes 14 characters
    recusa(c);
    c = base;
    // Refused txids are one with a space, one with a hyphen, an empty one and one of 26 letters.
    for (const char* txid : {"F1 C3", "F1-C3", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}) {
        c.txid = txid;
        recusa(c);
    }
    c = base;
    // Field 26 holds "0014" plus the 14-character GUI (18 characters) and "01", a two-digit length
    // and the key. A 77-character key gives 18 + 81 = 99, the most that fits, while 80 would need
    // 102.
    c.chave = QString(80, 'a');
    recusa(c);  // field 26 over 99
    c.chave = QString(77, 'a');
    EXPECT_EQ(BrCode::Le(BrCode::Estatico(c))->chave.size(), 77);
    c.chave = "Fulano.Tal@Exemplo.com";  // a key's case is kept
    EXPECT_EQ(BrCode::Le(BrCode::Estatico(c))->chave, "Fulano.Tal@Exemplo.com");
}

TEST(BrCode, TheReaderRefusesWhatABankRefuses) {
    const QString bom = BrCode::Estatico({"12345678901", "LOJA", "CIDADE", "T1", {}, 1050});
    QString trocado = bom;
    // The amount is changed without recomputing the CRC, so the reader must notice.
    trocado.replace("10.50", "10.51");
    QString erro;
    EXPECT_FALSE(BrCode::Le(trocado, &erro));
    EXPECT_EQ(erro, "o CRC do código não confere");
    QString minusculo = bom;
    // Lowercasing the CRC leaves it unchanged only when it has no letters. The reader accepts it
    // exactly in that case, so lower-case hex is refused.
    minusculo.replace(minusculo.size() - 4, 4, bom.right(4).toLower());
    EXPECT_EQ(BrCode::Le(minusculo).has_value(), bom.right(4) == bom.right(4).toLower());
    // Refused inputs: empty, a lone CRC field, the last character cut, and a changed field 53.
    for (const QString& ruim : {QString(), QString("6304ABCD"), bom.left(bom.size() - 1),
                                QString(bom).replace("5303986", "5303840")}) {
        EXPECT_FALSE(BrCode::Le(ruim)) << ruim.toStdString();
    }
}

// Whatever the writer takes, the reader reads back as written.
TEST(BrCode, RoundTrip) {
    // The fixed seed makes each run draw the same 2000 charges.
    QRandomGenerator sorte(20261213);
    const QString letras =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ãçéÕ@.+-";
    auto texto = [&](int maximo) {
        QString t;
        const int n = 1 + sorte.bounded(maximo);
        for (int i = 0; i < n; ++i) {
            t += letras.at(sorte.bounded(letras.size()));
        }
        return t;
    };
    // The first 62 letters are the alphanumerics, the only characters drawn for the 1 to 25
    // characters of a txid.
    const QString alfanumerico = letras.left(62);
    for (int i = 0; i < 2000; ++i) {
        BrCode::Cobranca c{texto(60), "X" + texto(40), "Y" + texto(30), {}, {}, std::nullopt};
        for (int j = 0, n = 1 + sorte.bounded(25); j < n; ++j) {
            c.txid += alfanumerico.at(sorte.bounded(alfanumerico.size()));
        }
        if (sorte.bounded(2)) {
            c.centavos = 1 + sorte.bounded(Q_INT64_C(999999999999));
        }
        if (sorte.bounded(3) == 0) {
            c.descricao = texto(20);
        }
        QString payload;
        try {
            payload = BrCode::Estatico(c);
        } catch (const std::invalid_argument&) {
            // A long key plus a description can overflow field 26, and that is refused by design.
            continue;  // a key and description over field 26
        }
        QString erro;
        const auto lido = BrCode::Le(payload, &erro);
        ASSERT_TRUE(lido) << erro.toStdString() << " " << payload.toStdString();
        EXPECT_EQ(lido->chave, c.chave);
        // Name and city are compared as the writer stores them: without accents and cut to 25 and
        // 15.
        EXPECT_EQ(lido->nome, BrCode::SemAcentos(c.nome, 25));
        EXPECT_EQ(lido->cidade, BrCode::SemAcentos(c.cidade, 15));
        EXPECT_EQ(lido->txid, c.txid);
        EXPECT_EQ(lido->centavos, c.centavos);
    }
}

TEST(BrCode, TheSaleNamesItsCharge) {
    // A hyphen in the sale's part becomes N: "C3-12" gives "C3N12".
    EXPECT_EQ(BrCode::TxidDaVenda(1, 3, "1234"), "F1C3P1234");
    EXPECT_EQ(BrCode::TxidDaVenda(1, 3, "C3-12"), "F1C3PC3N12");
}

}  // namespace
