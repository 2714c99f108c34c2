/*
 * Tests the CEP lookup client against a loopback HTTP server. ServidorCep answers each request
 * path with a canned JSON body, or stays silent when the path has no entry, so a timeout can be
 * provoked. The helper busca points a client at that server, records whichever callback fires into
 * a Resultado, and runs the event loop until one does. The tests cover the path built from a
 * formatted CEP, single and list answers, an error answer, malformed and oversized bodies, a
 * timeout and a refused connection.
 */
#include "windows/busca_cep.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <map>

namespace {

// A loopback HTTP server that answers each path with a body (or never, for a slow service).
class ServidorCep {
public:
    std::map<QByteArray, QByteArray> respostas;
    QByteArray ultimoCaminho;

    ServidorCep() {
        servidor_.listen(QHostAddress::LocalHost);
        QObject::connect(&servidor_, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = servidor_.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                const QByteArray pedido = s->readAll();
                // The path is the request line's second space-separated token, e.g. "GET
                // /ws/13015002/json/ HTTP/1.1" gives "/ws/13015002/json/"; value(1) yields an
                // empty array when there is no space.
                ultimoCaminho = pedido.split(' ').value(1);
                const auto r = respostas.find(ultimoCaminho);
                if (r == respostas.end()) {
                    return;  // never answers
                }
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(r->second.size()) + "\r\nConnection: close\r\n\r\n" +
                         r->second);
                // Along with "Connection: close", closing after the write marks the body's end for
                // the client.
                s->disconnectFromHost();
            });
        });
    }
    QString url() const { return QString("http://127.0.0.1:%1/ws").arg(servidor_.serverPort()); }

private:
    QTcpServer servidor_;
};

struct Resultado {
    bool chegou = false;
    std::vector<EnderecoCep> enderecos;
    QString falha;
};

Resultado busca(ServidorCep& servidor, const QString& cep, int limiteMs = 5000) {
    BuscaCep cliente(servidor.url());
    cliente.TempoLimiteMs = limiteMs;
    Resultado r;
    // Both callbacks set chegou, so the wait below ends on success and on failure alike.
    cliente.BuscaEfetuada = [&r](const std::vector<EnderecoCep>& e) {
        r.chegou = true;
        r.enderecos = e;
    };
    cliente.Falhou = [&r](const QString& motivo) {
        r.chegou = true;
        r.falha = motivo;
    };
    cliente.Busca(cep);
    EXPECT_TRUE(QTest::qWaitFor([&r] { return r.chegou; }, 10000));
    return r;
}

TEST(BuscaCep, AnswersOfTheService) {
    ServidorCep servidor;
    servidor.respostas["/ws/13015002/json/"] =
        R"({"cep":"13015-002","logradouro":"Rua Barão de Jaguara","complemento":"","bairro":"Centro","localidade":"Campinas","uf":"SP","ibge":"3509502"})";
    servidor.respostas["/ws/99999999/json/"] = R"({"erro": true})";
    servidor.respostas["/ws/13000000/json/"] =
        R"([{"logradouro":"Rua A","bairro":"X","localidade":"Campinas","uf":"SP","ibge":"1"},{"logradouro":"Rua B","bairro":"Y","localidade":"Campinas","uf":"SP","ibge":2}])";
    servidor.respostas["/ws/12345678/json/"] = R"({"logradouro": "Rua)";
    // 100 KiB of spaces before a valid "{}", so the refusal comes from size, not from parsing.
    servidor.respostas["/ws/11111111/json/"] = QByteArray(100 * 1024, ' ') + "{}";

    Resultado r = busca(servidor, "13.015-002");
    EXPECT_EQ(servidor.ultimoCaminho, "/ws/13015002/json/");
    ASSERT_EQ(r.enderecos.size(), 1u);
    EXPECT_EQ(r.enderecos[0].logradouro, "Rua Barão de Jaguara");
    EXPECT_EQ(r.enderecos[0].codigoIbge, "3509502");
    EXPECT_EQ(r.enderecos[0].uf, "SP");

    r = busca(servidor, "99.999-999");
    // The "erro" answer arrives with neither addresses nor a failure text.
    EXPECT_TRUE(r.falha.isEmpty());
    EXPECT_TRUE(r.enderecos.empty());

    r = busca(servidor, "13.000-000");
    ASSERT_EQ(r.enderecos.size(), 2u);
    // The second entry's ibge is the JSON number 2, yet it is read as the text "2".
    EXPECT_EQ(r.enderecos[1].codigoIbge, "2");

    r = busca(servidor, "12.345-678");
    EXPECT_EQ(r.falha, "Não foi possível consultar o CEP: resposta inválida");
    r = busca(servidor, "11.111-111");
    EXPECT_EQ(r.falha, "Não foi possível consultar o CEP: resposta grande demais");
}

TEST(BuscaCep, ASlowServiceTimesOutAndTheWindowKeepsWorking) {
    ServidorCep servidor;
    QElapsedTimer relogio;
    relogio.start();
    int ticks = 0;
    QTimer vivo;
    QObject::connect(&vivo, &QTimer::timeout, [&ticks] { ++ticks; });
    vivo.start(20);
    // The path has no entry in respostas, so the server never answers and only the 300 ms limit
    // ends the wait.
    const Resultado r = busca(servidor, "01.001-000", 300);
    EXPECT_EQ(r.falha, "Não foi possível consultar o CEP: o serviço não respondeu a tempo");
    // A 20 ms timer over at least 300 ms of waiting ticks about 15 times if the loop is not
    // blocked.
    EXPECT_GE(ticks, 5);  // the event loop ran while waiting
}

TEST(BuscaCep, NoServerListening) {
    BuscaCep cliente("http://127.0.0.1:1/ws");
    QString falha;
    cliente.Falhou = [&falha](const QString& motivo) { falha = motivo; };
    cliente.Busca("01001000");
    EXPECT_TRUE(QTest::qWaitFor([&falha] { return !falha.isEmpty(); }, 10000));
    // Only the prefix is checked, since the rest of a connection failure's text is not fixed by
    // this test.
    EXPECT_TRUE(falha.startsWith("Não foi possível consultar o CEP: ")) << falha.toStdString();
}

}  // namespace
