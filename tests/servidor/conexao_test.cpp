// Connecting across servers that hang: one deadline for the whole attempt.
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A server that takes the connection and never says a word (a frozen process, a dropped
// network): the kernel completes the handshake from the listening queue.
class ServidorMudo {
public:
    ServidorMudo() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
        listen(fd_, 16);
        socklen_t tamanho = sizeof endereco;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
        porta_ = ntohs(endereco.sin_port);
    }
    ~ServidorMudo() { close(fd_); }
    QString Nome() const { return QStringLiteral("127.0.0.1:%1").arg(porta_); }

private:
    int fd_ = -1;
    int porta_ = 0;
};

TEST(Conexao, HungServersShareOneDeadline) {
    ServidorMudo a, b, c;
    Conexao conexao;
    conexao.Servidores = {a.Nome(), b.Nome(), c.Nome()};
    conexao.Server = a.Nome();
    conexao.TempoLimiteConexaoSegundos = 4;
    QElapsedTimer relogio;
    relogio.start();
    try {
        conexao.Connect();
        ADD_FAILURE() << "connected to a server that never answers";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.SemConexao()) << e.Mensagem().toStdString();
    }
    const qint64 esperou = relogio.elapsed();
    std::printf("three hung servers: the connection failed after %lld ms (limit 4000 ms)\n",
                static_cast<long long>(esperou));
    // Half the limit (2 s) shared: a second each for the first two, none left for the third,
    // which comes first at the next attempt (each server taking the whole 2 s tried all three).
    EXPECT_EQ(conexao.Server, c.Nome());
}

// A TCP failure is logged naming the host and the port, in the register's words: never "the
// local socket" nor the client library's English.
QStringList avisos;
void guardaAviso(QtMsgType, const QMessageLogContext&, const QString& texto) {
    avisos << texto;
}

TEST(Conexao, ATcpFailureNamesTheHostAndPort) {
    int porta = 0;
    {
        ServidorMudo livre;  // a port just free: nobody listens once it is closed
        porta = livre.Nome().section(u':', 1).toInt();
    }
    Conexao conexao;
    conexao.Server = QStringLiteral("127.0.0.1:%1").arg(porta);
    conexao.TempoLimiteConexaoSegundos = 2;
    avisos.clear();
    const QtMessageHandler antes = qInstallMessageHandler(guardaAviso);
    EXPECT_THROW(conexao.Connect(), ErroBanco);
    EXPECT_THROW(conexao.Connect(), ErroBanco);  // an outage retried
    qInstallMessageHandler(antes);
    EXPECT_EQ(avisos.filter("Conexão com o servidor de dados").size(), 1) << "logged once";
    const QString linha = avisos.filter("Conexão com o servidor de dados").value(0);
    EXPECT_TRUE(
        linha.startsWith(QStringLiteral("Conexão com o servidor de dados 127.0.0.1, porta %1 "
                                        "falhou")
                             .arg(porta)))
        << linha.toStdString();
    EXPECT_FALSE(linha.contains("socket")) << linha.toStdString();
    EXPECT_FALSE(linha.contains("Can't")) << linha.toStdString();
}

}  // namespace
