// The register's own client of the server under values and batches that the everyday tests do
// not reach: what a column reads as, how a text crosses into a statement whatever the server's
// mode, a comment at a statement's end, a value too large, a procedure's rows.
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "servidor/transacao.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QThread>
#include <QTime>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What each kind of column reads as, through Campo, as the rest of the register reads it.
TEST(LigacaoServidor, ColumnsReadAsTheRegisterReadsThem) {
    BancoTeste banco;
    struct Caso {
        const char* expressao;
        const char* comoTexto;  // AsString; nullptr: null
    } casos[] = {
        {"''", ""},
        {"cast(null as char)", nullptr},
        {"cast('2026-12-02' as date)", "02/12/2026"},
        {"cast('2026-12-02 18:00:07' as datetime)", "02/12/2026 18:00:07"},
        {"cast('2026-12-02 18:00:07.250' as datetime(3))", "02/12/2026 18:00:07"},
        {"timestamp'2026-12-02 18:00:07.123456'", "02/12/2026 18:00:07"},
        {"cast('-01:02:03' as time)", "-01:02:03"},
        {"cast(12345.675 as decimal(10,3))", "12345,675"},
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775807", "-9223372036854775807"},
        {"convert('ação' using utf8mb4) collate utf8mb4_bin", "ação"},
        {"x'c3a7'", "ç"},
        {"repeat('ã', 70000)", nullptr},  // checked by length below
    };
    for (const Caso& c : casos) {
        Query q(banco.conexao());
        q.SQL = QStringList{QStringLiteral("select %1 v").arg(QString::fromUtf8(c.expressao))};
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1) << c.expressao;
        if (QString::fromUtf8(c.expressao).startsWith("repeat")) {
            EXPECT_EQ(q.FieldByName("v").AsString(), QString(70000, QChar(0xe3)));
            continue;
        }
        if (c.comoTexto == nullptr) {
            EXPECT_TRUE(q.FieldByName("v").IsNull()) << c.expressao;
            continue;
        }
        EXPECT_FALSE(q.FieldByName("v").IsNull()) << c.expressao;
        EXPECT_EQ(q.FieldByName("v").AsString(), QString::fromUtf8(c.comoTexto)) << c.expressao;
    }
    Query q(banco.conexao());
    q.SQL =
        QStringList{"select cast('2026-12-02 18:00:07.250' as datetime(3)) m, utc_timestamp(6) u"};
    q.Open();
    EXPECT_EQ(q.FieldByName("m").AsDateTime(), QDateTime(QDate(2026, 12, 2), QTime(18, 0, 7, 250)));
    EXPECT_TRUE(q.FieldByName("u").AsDateTime().isValid());
}

// Texts reach the statement as values whatever mode the server takes backslashes in, the
// server's own default included (a connection opened after it changed).
TEST(LigacaoServidor, TextsStayValuesWhenTheServerTakesBackslashesAsCharacters) {
    BancoTeste banco;
    banco.ExecutaScript("insert into cadmarcas (codmarca, marca) values (1, 'A'), (2, 'B');\n");
    const QString antes = banco.Valor("select @@global.sql_mode");
    banco.ExecutaScript(
        "set global sql_mode = concat(@@global.sql_mode, ',NO_BACKSLASH_ESCAPES');\n");
    Conexao nova;
    ServidorTeste::Atual().Configura(nova, banco.Nome());
    QStringList falhas;
    try {
        nova.Connect();
        const QString perigosos[] = {"\\' or 1=1 -- ", "x\\", "\\'; delete from cadmarcas; -- ",
                                     "a''b\\'c"};
        for (const QString& texto : perigosos) {
            Query q(nova);
            q.SQL = QStringList{"select :t t, count(*) n from cadmarcas where marca = :t"};
            q.ParamByName("t", texto);
            try {
                q.Open();
                if (q.FieldByName("t").AsString() != texto || q.FieldByName("n").AsInteger() != 0) {
                    falhas << texto + " -> " + q.FieldByName("t").AsString() +
                                  " n=" + q.FieldByName("n").AsString();
                }
            } catch (const ErroBanco& e) {
                falhas << texto + " -> " + e.Mensagem();
            }
        }
    } catch (...) {
        banco.ExecutaScript(QStringLiteral("set global sql_mode = '%1';\n").arg(antes));
        throw;
    }
    banco.ExecutaScript(QStringLiteral("set global sql_mode = '%1';\n").arg(antes));
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(" | ").toStdString();
    EXPECT_EQ(banco.Valor("select count(*) from cadmarcas"), "2");
}

// One statement with a trailing semicolon is one statement.
TEST(LigacaoServidor, ATrailingSemicolonIsNoSecondStatement) {
    BancoTeste banco;
    Query q(banco.conexao());
    q.SQL = QStringList{"select 1 n;"};
    EXPECT_NO_THROW(q.Open());
}

// A statement that waits and travels with the next keeps its own end: a comment on its last line
// ends at that line, not at the next statement's.
TEST(LigacaoServidor, AWaitingStatementsTrailingCommentDoesNotSwallowTheNext) {
    BancoTeste banco;
    banco.ExecutaScript("insert into cadmarcas (codmarca, marca) values (1, 'A'), (2, 'B');\n");
    for (const char* comentario : {"-- a primeira", "# a primeira"}) {
        EXPECT_NO_THROW(EmTransacao(banco.conexao(), [&] {
            Query q(banco.conexao());
            q.SQL = QStringList{"update cadmarcas set marca = 'X' where codmarca = 1",
                                QString::fromUtf8(comentario)};
            q.ExecSQLAdiado();
            q.Close();
            q.SQL = QStringList{"update cadmarcas set marca = 'Y' where codmarca = 2"};
            q.ExecSQLAdiado();
        })) << comentario;
        EXPECT_EQ(banco.Valor("select group_concat(marca order by codmarca) from cadmarcas"), "X,Y")
            << comentario;
        banco.ExecutaScript(
            "update cadmarcas set marca = 'A' where codmarca = 1;\n"
            "update cadmarcas set marca = 'B' where codmarca = 2;\n");
    }
}

// A value larger than the server takes: that statement is refused, and the connection's next
// write runs (on a connection opened again if the server closed this one).
TEST(LigacaoServidor, AnOversizedValueDoesNotLeaveTheNextWriteAnOutage) {
    BancoTeste banco;
    banco.ExecutaScript("insert into cadmarcas (codmarca, marca) values (1, 'A');\n");
    const qint64 limite = banco.Valor("select @@max_allowed_packet").toLongLong();
    Query grande(banco.conexao());
    grande.SQL = QStringList{"select length(:t) n"};
    grande.ParamByName("t", QString(static_cast<qsizetype>(limite + 1024), u'x'));
    try {
        grande.Open();
        ADD_FAILURE() << "the oversized value was taken";
    } catch (const ErroBanco& e) {
        EXPECT_FALSE(e.SemConexao())
            << "the statement is refused, the server is there: " << e.Codigo() << " "
            << e.Mensagem().toStdString();
    }
    Query escreve(banco.conexao());
    escreve.SQL = QStringList{"update cadmarcas set marca = 'Z' where codmarca = 1"};
    EXPECT_NO_THROW(escreve.ExecSQL());
    EXPECT_EQ(banco.Valor("select marca from cadmarcas"), "Z");
}

// A stored procedure's rows are one answer (the server adds its status after them).
TEST(LigacaoServidor, AProceduresRowsAreOneAnswer) {
    BancoTeste banco;
    banco.ExecutaScript("create procedure revisao_p() select 1 n;\n");
    Query q(banco.conexao());
    q.SQL = QStringList{"call revisao_p()"};
    EXPECT_NO_THROW(q.Open());
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
}

// Something on the shop's network answering as the server (a register without CA= in its
// settings, as every shop before --tls) asks the register's client for its password in the
// clear (the server's auth plugin "mysql_clear_password", in the greeting and again as an auth
// switch). The register's password must never leave the machine as typed: with it, whoever
// posed as the server logs in as every register of the shop, at any time, from anywhere.
TEST(LigacaoServidor, AServerPosingOnTheNetworkNeverGetsThePasswordInTheClear) {
    const int escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(escuta, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
    ASSERT_EQ(::listen(escuta, 1), 0);
    socklen_t tamanho = sizeof endereco;
    ::getsockname(escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    const int porta = ntohs(endereco.sin_port);

    std::string recebido;
    bool atendeu = false;
    std::thread falso([&] {
        const int c = ::accept(escuta, nullptr, nullptr);
        if (c < 0) {
            return;
        }
        atendeu = true;
        timeval espera{3, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
        auto envia = [c](const std::string& corpo, unsigned char seq) {
            std::string p;
            p += static_cast<char>(corpo.size() & 0xff);
            p += static_cast<char>((corpo.size() >> 8) & 0xff);
            p += static_cast<char>((corpo.size() >> 16) & 0xff);
            p += static_cast<char>(seq);
            p += corpo;
            (void)::send(c, p.data(), p.size(), MSG_NOSIGNAL);
        };
        auto le = [&](unsigned char& seq) {
            unsigned char cab[4];
            size_t n = 0;
            while (n < 4) {
                const ssize_t r = ::recv(c, cab + n, 4 - n, 0);
                if (r <= 0)
                    return false;
                n += static_cast<size_t>(r);
            }
            const size_t len = cab[0] | (cab[1] << 8) | (cab[2] << 16);
            seq = cab[3];
            std::string corpo(len, '\0');
            n = 0;
            while (n < len) {
                const ssize_t r = ::recv(c, corpo.data() + n, len - n, 0);
                if (r <= 0)
                    return false;
                n += static_cast<size_t>(r);
            }
            recebido += corpo;
            return true;
        };
        std::string ola;
        ola += '\x0a';
        ola += std::string("5.5.5-10.11.6-MariaDB") + '\0';
        ola += std::string("\x01\x00\x00\x00", 4);
        ola += "abcdefgh";
        ola += '\0';
        ola += std::string("\x09\x82", 2);  // LONG_PASSWORD, CONNECT_WITH_DB, PROTOCOL_41,
                                            // SECURE_CONNECTION
        ola += '\x21';
        ola += std::string("\x02\x00", 2);
        ola += std::string("\x0b\x00", 2);  // MULTI_STATEMENTS, MULTI_RESULTS, PLUGIN_AUTH
        ola += '\x15';
        ola += std::string(10, '\0');
        ola += "ijklmnopqrst";
        ola += '\0';
        ola += std::string("mysql_clear_password") + '\0';
        envia(ola, 0);
        unsigned char seq = 0;
        if (le(seq)) {
            envia(std::string("\xfe", 1) + "mysql_clear_password" + '\0', seq + 1);
            if (le(seq)) {
                envia(std::string("\xff\x15\x04#28000Access denied", 22), seq + 1);
            }
        }
        ::close(c);
    });
    LigacaoServidor::Destino destino;
    destino.host = QStringLiteral("127.0.0.1");
    destino.porta = porta;
    destino.usuario = QStringLiteral("pdvlumira");
    destino.senha = QStringLiteral("SenhaDoCaixa-7q2");
    destino.segundosParaConectar = 3;
    destino.segundosParaLerOuEscrever = 3;
    LigacaoServidor ligacao;
    EXPECT_FALSE(ligacao.Abre(destino));
    falso.join();
    ::close(escuta);
    // The client may refuse the greeting's login method at once, sending nothing.
    ASSERT_TRUE(atendeu) << "the fake server was reached";
    EXPECT_EQ(recebido.find("SenhaDoCaixa-7q2"), std::string::npos)
        << "the register's password went to whoever answered as the server, in the clear";
}

}  // namespace
