// The checkout scale: each answer of its protocol read as the scale meant it, and readings through
// a simulated scale (a peer of the tests answering ENQ) on TCP and on a serial pair.
#include "balanca/balanca.h"
#include "balanca/balanca_em_segundo_plano.h"
#include "support/impressora_tcp_falsa.h"
#include "support/par_serial.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>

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
        {"", QByteArray("\x02") + "01234", S::Invalida, 0},  // no ETX
        {"", stx("01A34"), S::Invalida, 0},                  // garbage
        {"", stx("IISSS"), S::Invalida, 0},
        {"", QByteArray("xx") + stx("01234"), S::Invalida, 0},
        {"", stx("001234"), S::Invalida, 0},  // six digits: another protocol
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
    {{QByteArray("\x02") + "012"}, S::SemResposta, 0},  // partial, then nothing: no weight
    {{""}, S::SemResposta, 0},                          // silence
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

// A serial-to-network converter gone wrong, or a device on the wrong port: it talks without end
// and never ends a reply (no ETX), on a pseudo-terminal or on TCP. It counts what it got to send.
class PortaQueInunda {
public:
    enum class Tipo { Terminal, Tcp };
    explicit PortaQueInunda(Tipo tipo) {
        if (tipo == Tipo::Terminal) {
            fd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (fd_ >= 0 && ::grantpt(fd_) == 0 && ::unlockpt(fd_) == 0) {
                porta_ = QString::fromLocal8Bit(::ptsname(fd_));
                ::fcntl(fd_, F_SETFL, O_NONBLOCK);
                linha_ = std::thread([this] { inunda(fd_, false); });
            }
            return;
        }
        servidor_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (::bind(servidor_, reinterpret_cast<sockaddr*>(&endereco), tamanho) == 0 &&
            ::listen(servidor_, 1) == 0 &&
            ::getsockname(servidor_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) == 0) {
            porta_ = QStringLiteral("TCP:127.0.0.1:%1").arg(ntohs(endereco.sin_port));
            linha_ = std::thread([this] {
                while (!parar_) {
                    pollfd p{servidor_, POLLIN, 0};
                    if (::poll(&p, 1, 20) > 0) {
                        fd_ = ::accept(servidor_, nullptr, nullptr);
                        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
                        inunda(fd_, true);
                        return;
                    }
                }
            });
        }
    }
    ~PortaQueInunda() {
        parar_ = true;
        if (linha_.joinable()) {
            linha_.join();
        }
        for (const int fd : {fd_, servidor_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    const QString& Porta() const { return porta_; }
    qint64 Enviados() const { return enviados_; }

private:
    void inunda(int fd, bool socket) {
        const QByteArray lixo(64 * 1024, '7');
        while (!parar_) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            const ssize_t n = socket ? ::send(fd, lixo.constData(), lixo.size(), MSG_NOSIGNAL)
                                     : ::write(fd, lixo.constData(), lixo.size());
            if (n > 0) {
                enviados_ += n;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return;
            }
        }
    }
    int fd_ = -1;
    int servidor_ = -1;
    QString porta_;
    std::atomic<bool> parar_{false};
    std::atomic<qint64> enviados_{0};
    std::thread linha_;
};

// A port that floods is an invalid answer as soon as more than a reply's size came without its
// end: the register stops reading it then, instead of taking in all it sends for the whole time
// (hundreds of megabytes a second), and again at every try.
TEST(Balanca, APortThatFloodsIsAnInvalidAnswerReadNoFurtherThanAReply) {
    for (const auto tipo : {PortaQueInunda::Tipo::Terminal, PortaQueInunda::Tipo::Tcp}) {
        PortaQueInunda inunda(tipo);
        ASSERT_FALSE(inunda.Porta().isEmpty());
        SCOPED_TRACE(inunda.Porta().toStdString());
        Balanca balanca({inunda.Porta(), "9600,8,N,1", {}, 700});
        for (int tentativa = 0; tentativa < 2; ++tentativa) {
            EXPECT_EQ(balanca.Le().situacao, S::Invalida);
        }
        // What the device got out is what the port's buffers hold and a reply's worth of reads,
        // not what the whole time of reading would have taken in.
        EXPECT_LT(inunda.Enviados(), 32 * 1024 * 1024);
    }
}

// A scale that stops answering costs the till its time once, is said once, and is not waited for
// again until it answers; then it is said to be back.
TEST(BalancaEmSegundoPlano, AScaleAwayIsWaitedForOnceAndSaidOnce) {
    ImpressoraTcpFalsa falsa;
    falsa.RespondeEmSequencia(kEnq, {""});
    BalancaEmSegundoPlano balanca(
        {QStringLiteral("TCP:127.0.0.1:%1").arg(falsa.Porta()), {}, {}, 300});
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
