// The register's link to the database over a shop's network: encrypted, and only to the server
// whose certificate the shop's own authority signed. What Debian's Qt driver and client library
// do is what these tests show: with the authority set, the server's certificate chain is checked
// (a server of another authority is refused), but a server that offers no TLS at all would be
// taken in clear, so the register refuses that itself.
#include "app/inicializacao.h"
#include "data/conexao.h"
#include "data/erro_banco.h"
#include "data/query.h"
#include "support/autoridade_teste.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/servidor_proprio.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

class TlsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        pastas = new Pastas;
        ASSERT_TRUE(CriaAutoridadeEServidor(pastas->loja.path(), "LOJA"));
        ASSERT_TRUE(CriaAutoridadeEServidor(pastas->outra.path(), "OUTRA"));
        daLoja = new ServidorProprio(pastas->loja.path());
        deOutra = new ServidorProprio(pastas->outra.path());
        for (ServidorProprio* s : {daLoja, deOutra}) {
            Conexao root;
            s->Dados().Configura(root, QString());
            root.Connect();
            Query q(root);
            q.SQL =
                QStringList{"create user 'caixa'@'127.0.0.1' identified by 'c4ixa' require ssl"};
            q.ExecSQL();
            q.SQL = QStringList{"create database loja"};
            q.ExecSQL();
            q.SQL = QStringList{"grant all on loja.* to 'caixa'@'127.0.0.1'"};
            q.ExecSQL();
        }
    }
    static void TearDownTestSuite() {
        delete daLoja;
        delete deOutra;
        delete pastas;
    }
    // The register's connection as pdv-lumira.conf with CA= sets it.
    static void configura(Conexao& c, int porta) {
        c.Server = "127.0.0.1";
        c.Port = porta;
        c.Database = "loja";
        c.Username = "caixa";
        c.Password = "c4ixa";
        c.CA = pastas->loja.filePath("ca.pem");
        c.TempoLimiteConexaoSegundos = 4;
    }
    struct Pastas {
        QTemporaryDir loja, outra;
    };
    static inline Pastas* pastas = nullptr;
    static inline ServidorProprio* daLoja = nullptr;
    static inline ServidorProprio* deOutra = nullptr;
};

TEST_F(TlsTest, TheShopsServerIsReachedEncrypted) {
    Conexao c;
    configura(c, daLoja->Porta());
    c.Connect();
    Query q(c);
    q.SQL = QStringList{"show session status like 'Ssl_version'"};
    q.Open();
    EXPECT_TRUE(q.FieldByName("Value").AsString().startsWith("TLSv1.")) << "not encrypted";
    Conexao copia;
    copia.CopiaParametros(c);
    EXPECT_EQ(copia.CA, c.CA) << "the delivery's and the refresh's connections too";
}

// A server of another authority, or one that offers no TLS (someone in the way, a server set up
// without it): refused as an outage, in the register's words, naming the server.
TEST_F(TlsTest, AServerTheShopsAuthorityDidNotSignIsRefused) {
    const int semTls = ServidorTeste::Atual().porta;  // the run's server, in clear
    for (const auto& [porta, inicio] :
         {std::pair{deOutra->Porta(),
                    "A conexão segura (TLS) com o servidor de dados 127.0.0.1 "
                    "falhou: o certificado do servidor não é da autoridade"},
          std::pair{semTls, "O servidor de dados 127.0.0.1 não ofereceu conexão segura (TLS)"}}) {
        Conexao c;
        configura(c, porta);
        if (porta == semTls) {
            c.Username = "root";
            c.Password = ServidorTeste::Atual().senhaRoot;
            c.Database.clear();
        }
        try {
            c.Connect();
            ADD_FAILURE() << "connected to port " << porta;
        } catch (const ErroBanco& e) {
            EXPECT_TRUE(e.SemConexao()) << "an outage: the register goes on in contingency";
            EXPECT_TRUE(e.Mensagem().startsWith(QString::fromUtf8(inicio)))
                << e.Mensagem().toStdString();
        }
        EXPECT_FALSE(c.Banco().isOpen());
    }
}

// At start-up the same refusal opens the register for the local login, as an outage does.
TEST_F(TlsTest, AtStartUpARefusedServerLeavesTheRegisterInContingency) {
    QTemporaryDir programa, reserva;
    QFile sys(programa.filePath("sys.txt")), banco(programa.filePath("banco.txt"));
    ASSERT_TRUE(sys.open(QIODevice::WriteOnly) && banco.open(QIODevice::WriteOnly));
    sys.write("127.0.0.1\n");
    banco.write("loja\n");
    sys.close();
    banco.close();
    CredenciaisBanco credenciais;
    credenciais.Usuario = "caixa";
    credenciais.SenhaA = "c4ixa";
    credenciais.Porta = deOutra->Porta();
    credenciais.CA = pastas->loja.filePath("ca.pem");
    DialogosRoteirizados dialogos;
    Conexao conexao;
    Inicializacao inicializacao(conexao, dialogos, ArquivosConexao(programa.path(), reserva.path()),
                                credenciais);
    ASSERT_TRUE(inicializacao.Conectar(true));
    EXPECT_TRUE(inicializacao.SemServidor());
    ASSERT_EQ(dialogos.Mensagens().size(), 1);
    EXPECT_TRUE(dialogos.Mensagens().first().startsWith("A conexão segura (TLS)"))
        << dialogos.Mensagens().first().toStdString();

    credenciais.CA = programa.filePath("nao-existe.pem");
    EXPECT_TRUE(credenciais.Problemas().join(' ').contains("não pode ser lida"));
}

}  // namespace
