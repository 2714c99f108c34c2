// The checkout scale: each answer of its protocol read as the scale meant it, and readings through
// a simulated scale (a peer of the tests answering ENQ) on TCP and on a serial pair.
#include "balanca/balanca.h"
#include "balanca/balanca_em_segundo_plano.h"
#include "support/impressora_tcp_falsa.h"
#include "support/par_serial.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using S = LeituraBalanca::Situacao;

QByteArray stx(const char* campo) {
    return QByteArray("\x02") + campo + "\x03";
}

const QByteArray kEnq("\x05");

TEST(ProtocoloBalanca, EachAnswerReadsAsTheScaleMeantIt) {
    struct Caso {
        const char* protocolo;
        QByteArray resposta;
        S situacao;
        int gramas;
    } casos[] = {
        {"", stx("01234"), S::Estavel, 1234},
        {"PADRAO", stx("00000"), S::Estavel, 0},
        {"padrao", stx("IIIII"), S::Instavel, 0},
        {"", stx("SSSSS"), S::Sobrecarga, 0},
        {"", stx("NNNNN"), S::Negativo, 0},
        {"", stx("012"), S::Invalida, 0},                    // partial
        {"", QByteArray("\x02" "01234"), S::Invalida, 0},    // no ETX
        {"", stx("01A34"), S::Invalida, 0},                  // garbage
        {"", stx("IISSS"), S::Invalida, 0},
        {"", QByteArray("xx") + stx("01234"), S::Invalida, 0},
        {"", stx("001234"), S::Invalida, 0},                 // six digits: another protocol
        {"SEIS", stx("001234"), S::Estavel, 1234},
        {"SEIS", stx("01234"), S::Invalida, 0},
    };
    for (const Caso& c : casos) {
        const ProtocoloBalanca* p = ProtocoloBalancaPorNome(QString::fromLatin1(c.protocolo));
        ASSERT_NE(p, nullptr) << c.protocolo;
        EXPECT_EQ(p->pedido, kEnq);
        const LeituraBalanca l = p->interpreta(c.resposta);
        EXPECT_EQ(l.situacao, c.situacao) << c.resposta.toHex(' ').constData();
        EXPECT_EQ(l.gramas, c.gramas) << c.resposta.toHex(' ').constData();
    }
    EXPECT_EQ(ProtocoloBalancaPorNome("OUTRO"), nullptr);
}

TEST(ProtocoloBalanca, WhatTheCashierIsTold) {
    const QString porta = "TCP:10.0.0.9:4001";
    EXPECT_EQ(Balanca::Mensagem({S::Estavel, 1234}, porta), "");
    EXPECT_EQ(Balanca::Mensagem({S::Estavel, 0}, porta).toStdString(),
              "Balança: peso zero (coloque o produto na balança)");
    EXPECT_EQ(Balanca::Mensagem({S::Instavel, 0}, porta).toStdString(), "Balança: peso instável");
    EXPECT_EQ(Balanca::Mensagem({S::Sobrecarga, 0}, porta).toStdString(),
              "Balança: peso acima da capacidade");
    EXPECT_EQ(Balanca::Mensagem({S::Negativo, 0}, porta).toStdString(),
              "Balança: peso negativo (confira a tara)");
    EXPECT_EQ(Balanca::Mensagem({S::Invalida, 0}, porta).toStdString(),
              "Balança: resposta inválida (TCP:10.0.0.9:4001)");
    EXPECT_EQ(Balanca::Mensagem({S::SemResposta, 0}, porta).toStdString(),
              "Balança sem resposta (TCP:10.0.0.9:4001)");
    EXPECT_EQ(Balanca::Quilos(1234), "1,234");
    EXPECT_EQ(Balanca::Quilos(50), "0,050");
}

// The same script of answers through each port the scale may be on.
struct Roteiro {
    QList<QByteArray> respostas;
    S situacao;
    int gramas;
};
const Roteiro kRoteiros[] = {
    {{stx("01234")}, S::Estavel, 1234},
    {{stx("IIIII"), stx("IIIII"), stx("00480")}, S::Estavel, 480},  // unstable, then stable
    {{stx("SSSSS")}, S::Sobrecarga, 0},
    {{stx("NNNNN")}, S::Negativo, 0},
    {{stx("00000")}, S::Estavel, 0},
    {{"lixo\x03"}, S::Invalida, 0},
    {{QByteArray("\x02" "012")}, S::SemResposta, 0},  // partial, then nothing: no weight
    {{""}, S::SemResposta, 0},                        // silence
};

TEST(Balanca, ReadingsOverTcp) {
    for (const Roteiro& r : kRoteiros) {
        ImpressoraTcpFalsa falsa;
        falsa.RespondeEmSequencia(kEnq, r.respostas);
        Balanca balanca({QStringLiteral("TCP:127.0.0.1:%1").arg(falsa.Porta()), {}, {}, 700});
        const LeituraBalanca l = balanca.Le();
        EXPECT_EQ(l.situacao, r.situacao) << r.respostas.first().toHex(' ').constData();
        EXPECT_EQ(l.gramas, r.gramas);
    }
}

TEST(Balanca, ReadingsOverASerialPairAndAFile) {
    for (const Roteiro& r : kRoteiros) {
        ParSerial par;
        ASSERT_TRUE(par.Pronto());
        par.Impressora().RespondeEmSequencia(kEnq, r.respostas);
        Balanca balanca({par.PortaDriver(), "9600,8,N,1", {}, 700});
        const LeituraBalanca l = balanca.Le();
        EXPECT_EQ(l.situacao, r.situacao) << r.respostas.first().toHex(' ').constData();
        EXPECT_EQ(l.gramas, r.gramas);
        EXPECT_TRUE(par.Recebido(0).startsWith(kEnq)) << "asked with ENQ";
    }
    QTemporaryDir pasta;
    QFile arquivo(pasta.filePath("balanca.bin"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(stx("02500"));
    arquivo.close();
    EXPECT_EQ(Balanca({"FILE:" + arquivo.fileName(), {}, {}, 500}).Le().gramas, 2500);
}

// A scale that stops answering costs the till its time once, is said once, and is not waited for
// again until it answers; then it is said to be back.
TEST(BalancaEmSegundoPlano, AScaleAwayIsWaitedForOnceAndSaidOnce) {
    ImpressoraTcpFalsa falsa;
    falsa.RespondeEmSequencia(kEnq, {""});
    BalancaEmSegundoPlano balanca({QStringLiteral("TCP:127.0.0.1:%1").arg(falsa.Porta()), {}, {},
                                   300});
    QStringList estados;
    balanca.AoMudarEstado = [&](const QString& m) { estados << m; };
    EXPECT_EQ(balanca.Le().situacao, S::SemResposta);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !estados.isEmpty(); }, 3000));
    EXPECT_TRUE(estados.first().startsWith("Balança sem resposta (TCP:127.0.0.1:"))
        << estados.first().toStdString();
    falsa.LimpaRecebido();
    EXPECT_EQ(balanca.Le().situacao, S::SemResposta);
    EXPECT_TRUE(falsa.Recebido(50).isEmpty()) << "not asked by the till while away";

    falsa.RespondeEmSequencia(kEnq, {stx("01000")});  // plugged back
    ASSERT_TRUE(QTest::qWaitFor([&] { return estados.size() == 2; }, 6000));
    EXPECT_EQ(estados.value(1), "") << "back: said once";
    const LeituraBalanca l = balanca.Le();
    EXPECT_EQ(l.situacao, S::Estavel);
    EXPECT_EQ(l.gramas, 1000);
    EXPECT_EQ(estados.size(), 2);
}

}  // namespace
