// The pole display facing the customer: its bytes for each moment of the sale, through a file
// port and a serial pair, and a display that hangs never holding the till.
#include "cliente/visor_cliente.h"
#include "support/arquivos_teste.h"
#include "support/par_serial.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

Dinheiro R(const char* texto) {
    return Dinheiro::DeTexto(QString::fromUtf8(texto));
}

MomentoDaVenda item() {
    MomentoDaVenda m;
    m.tipo = MomentoDaVenda::Tipo::Item;
    m.descricao = "FEIJÃO CARIOCA 1KG TIPO 1";
    m.quantidade = "2";
    m.preco = R("8,49");
    m.valor = R("16,98");
    m.total = R("16,98");
    return m;
}

// "<clear><line 1>text<line 2>text" as the display's commands.
QByteArray tela(const char* linha1, const char* linha2) {
    return QByteArray("\x0c\x1f\x24\x01\x01") + linha1 + QByteArray("\x1f\x24\x01\x02") + linha2;
}

TEST(VisorCliente, TheLinesOfEachMoment) {
    using T = MomentoDaVenda::Tipo;
    auto momento = [](T tipo) {
        MomentoDaVenda m = item();
        m.tipo = tipo;
        m.loja = "MERCADO SÃO JOÃO";
        m.total = R("41,89");
        m.desconto = R("1,89");
        m.troco = tipo == T::Pagamento ? Dinheiro() : R("8,11");
        m.valor = tipo == T::Pix ? R("40") : m.valor;
        return m;
    };
    const std::pair<T, QByteArray> casos[] = {
        {T::Livre, tela("MERCADO SAO JOAO", "CAIXA LIVRE")},
        {T::Fechado, tela("MERCADO SAO JOAO", "CAIXA FECHADO")},
        {T::Item, tela("FEIJAO CARIOCA 1KG T", "2 x 8,49       16,98")},
        {T::Cancelado, tela("CANCELADO", "FEIJAO CARIOCA 1KG T")},
        {T::Total, tela("TOTAL", "               41,89")},
        {T::Pagamento, tela("TOTAL", "               40,00")},
        {T::Pix, tela("PIX", "               40,00")},
        {T::Obrigado, tela("TROCO", "                8,11")},
    };
    for (const auto& [tipo, bytes] : casos) {
        EXPECT_EQ(VisorCliente::Bytes(momento(tipo), 20, 2, false).toHex(' '), bytes.toHex(' '))
            << static_cast<int>(tipo);
    }
    EXPECT_TRUE(VisorCliente::Bytes(momento(T::Livre), 20, 2, true).startsWith("\x1b\x40\x1f\x01"))
        << "initialise and overwrite mode first";
}

// What the sale window shows, followed: each change is the moment it means, once.
TEST(LadoDoCliente, FollowsTheSaleWindow) {
    struct Registro : VistaDoCliente {
        QStringList vistos;
        void Mostra(const MomentoDaVenda& m) override {
            vistos << VisorCliente::Linhas(m, 20).join('/');
        }
    } registro;
    LadoDoCliente lado;
    lado.Adiciona(&registro);
    registro.vistos.clear();
    VendaVista v;
    v.loja = "LOJA";
    lado.Acompanha(v);
    lado.Acompanha(v);  // nothing new: nothing said
    v.aberta = true;
    v.itens = {{1, "ARROZ", "1", R("27,90"), R("27,90")}};
    v.total = R("27,90");
    lado.Acompanha(v);
    v.itens.push_back({2, "FEIJAO", "2", R("8,49"), R("16,98")});
    v.total = R("44,88");
    lado.Acompanha(v);
    // A weighed item: the quantity as on paper (its grams), the amount still in view.
    v.itens.push_back({3, "BANANA PRATA KG", "0,2698224852071", R("16,90"), R("4,56"), "KG"});
    v.total = R("49,44");
    lado.Acompanha(v);
    v.itens.pop_back();
    v.total = R("44,88");
    lado.Acompanha(v);
    v.itens.erase(v.itens.begin());
    v.total = R("16,98");
    lado.Acompanha(v);
    v.aberta = false;
    v.finalizada = true;
    v.troco = R("3,02");
    v.itens.clear();
    lado.Acompanha(v);
    lado.Acompanha(v);  // the thanks stay until the next sale
    v.caixaFechado = true;
    v.finalizada = false;
    lado.Acompanha(v);
    EXPECT_EQ(registro.vistos,
              (QStringList{"LOJA/CAIXA LIVRE", "ARROZ/1 x 27,90      27,90",
                           "FEIJAO/2 x 8,49       16,98", "BANANA PRATA KG/0,270 x 16,90   4,56",
                           "CANCELADO/BANANA PRATA KG", "CANCELADO/ARROZ",
                           "TROCO/                3,02", "LOJA/CAIXA FECHADO"}));
    lado.Retira(&registro);
}

TEST(VisorCliente, ThroughAFilePortAndASerialPair) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("visor.bin");
    {
        VisorCliente visor({"FILE:" + arquivo, {}, 20, 2, 2000});
        visor.Mostra(item());
        const QByteArray esperado = tela("FEIJAO CARIOCA 1KG T", "2 x 8,49       16,98");
        EXPECT_EQ(EsperaFimDoArquivo(arquivo, esperado).toHex(' '),
                  (QByteArray("\x1b\x40\x1f\x01") + esperado).toHex(' '));
    }
    ParSerial par;
    ASSERT_TRUE(par.Pronto());
    VisorCliente visor({par.PortaDriver(), "9600,8,N,1", 20, 2, 2000});
    MomentoDaVenda total;
    total.tipo = MomentoDaVenda::Tipo::Total;
    total.total = R("16,98");
    visor.Mostra(total);
    QByteArray recebido;
    QTest::qWaitFor(
        [&] {
            recebido += par.Recebido(50);
            return recebido.endsWith("16,98");
        },
        5000);
    EXPECT_EQ(recebido.toHex(' '),
              (QByteArray("\x1b\x40\x1f\x01") + tela("TOTAL", "               16,98")).toHex(' '));
}

// A display that hangs (here a listener whose queue of connections is full: connecting waits
// until the port's time-out): the till hands it a hundred moments without waiting, hears once
// that the display is away, and when the display answers again it shows the newest moment.
TEST(VisorCliente, ADisplayThatHangsNeverHoldsTheTill) {
    const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(servidor, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
    ASSERT_EQ(::listen(servidor, 0), 0);
    socklen_t tamanho = sizeof endereco;
    ::getsockname(servidor, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    const int porta = ntohs(endereco.sin_port);
    std::vector<int> ocupando;  // connections nobody accepts: the queue stays full
    for (int i = 0; i < 4; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
        ocupando.push_back(c);
    }

    VisorCliente visor({QStringLiteral("TCP:127.0.0.1:%1").arg(porta), {}, 20, 2, 300});
    QStringList estados;
    visor.AoMudarEstado = [&](const QString& m) { estados << m; };
    for (int i = 0; i < 100; ++i) {
        MomentoDaVenda m = item();
        m.quantidade = QString::number(i + 1);
        visor.Mostra(m);  // returns at once: the port is the display's thread's business
    }
    MomentoDaVenda ultimo;
    ultimo.tipo = MomentoDaVenda::Tipo::Total;
    ultimo.total = R("99,99");
    visor.Mostra(ultimo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !estados.isEmpty(); }, 10000));
    EXPECT_TRUE(estados.first().startsWith("Visor do cliente sem resposta"))
        << estados.first().toStdString();

    // The display answers again: the queue is emptied, and its connection is read.
    for (int c : ocupando) {
        ::close(c);
    }
    ::fcntl(servidor, F_SETFL, O_NONBLOCK);
    QByteArray lido;
    int visorConectado = -1;
    QTest::qWaitFor(
        [&] {
            const int c = ::accept(servidor, nullptr, nullptr);
            if (c >= 0) {
                if (visorConectado >= 0) {
                    ::close(visorConectado);
                }
                visorConectado = c;
                ::fcntl(c, F_SETFL, O_NONBLOCK);
            }
            char buffer[4096];
            const ssize_t n =
                visorConectado >= 0 ? ::read(visorConectado, buffer, sizeof buffer) : -1;
            if (n > 0) {
                lido += QByteArray(buffer, static_cast<int>(n));
            }
            return lido.endsWith("99,99");
        },
        15000);
    EXPECT_TRUE(lido.endsWith(tela("TOTAL", "               99,99"))) << lido.toHex(' ').data();
    EXPECT_EQ(lido.count("\x0c"), 1) << "the newest moment, not the stale ones";
    EXPECT_TRUE(QTest::qWaitFor([&] { return estados.size() == 2; }, 5000));
    EXPECT_EQ(estados.value(1), "") << "back: said once";
    if (visorConectado >= 0) {
        ::close(visorConectado);
    }
    ::close(servidor);
}

}  // namespace
