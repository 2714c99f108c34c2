// The register's link to the database over a shop's network: encrypted, and only to the server
// whose certificate the shop's own authority signed for the server's name. The register's own
// client checks it before the login leaves: a relay in the way sees nothing of the account.
#include "app/inicializacao.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "support/autoridade_teste.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/rele_mysql.h"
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
        ASSERT_TRUE(CriaServidorDaAutoridade(pastas->loja.path(), pastas->outroNome.path(),
                                             "DNS:outro.loja.lan,IP:192.0.2.7"));
        daLoja = new ServidorProprio(pastas->loja.path());
        deOutra = new ServidorProprio(pastas->outra.path());
        deOutroNome = new ServidorProprio(pastas->outroNome.path());
        for (ServidorProprio* s : {daLoja, deOutra, deOutroNome}) {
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
        delete deOutroNome;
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
        QTemporaryDir loja, outra, outroNome;
    };
    static inline Pastas* pastas = nullptr;
    static inline ServidorProprio* daLoja = nullptr;
    static inline ServidorProprio* deOutra = nullptr;
    static inline ServidorProprio* deOutroNome = nullptr;
};

QStringList registro;
void guardaRegistro(QtMsgType, const QMessageLogContext&, const QString& texto) {
    registro << texto;
}

// The register sells over the verified link, and says so once in its log: the cipher and the
// name its own client checked (what the technician looks for after turning TLS on).
TEST_F(TlsTest, TheShopsServerIsReachedEncryptedAndTheLogSaysHow) {
    Conexao c;
    configura(c, daLoja->Porta());
    registro.clear();
    const QtMessageHandler antes = qInstallMessageHandler(guardaRegistro);
    c.Connect();
    c.Disconnect();
    c.Connect();
    qInstallMessageHandler(antes);
    EXPECT_FALSE(c.Cifra().isEmpty()) << "this client's own socket is encrypted";
    const QStringList linhas = registro.filter("Conexão segura (TLS, ");
    ASSERT_EQ(linhas.size(), 1) << registro.join('\n').toStdString();
    EXPECT_TRUE(linhas.first().endsWith(
        "com o servidor de dados 127.0.0.1: certificado da autoridade da loja verificado para o "
        "nome 127.0.0.1"))
        << linhas.first().toStdString();
    Query q(c);
    q.SQL = QStringList{"create table loja.venda (id int primary key, total decimal(10,2))"};
    q.ExecSQL();
    q.SQL = QStringList{"insert into loja.venda values (1, :total)"};
    q.ParamByName("total", 12.5);
    q.ExecSQL();
    q.Close();
    q.SQL = QStringList{"select total from loja.venda"};
    q.Open();
    EXPECT_EQ(q.FieldByName("total").AsString().toStdString(), "12,5");
    Conexao copia;
    copia.CopiaParametros(c);
    EXPECT_EQ(copia.CA, c.CA) << "the delivery's and the refresh's connections too";
}

// A relay that strips TLS from the server's greeting, a server that offers none, a certificate
// of another authority, one of the shop's authority made out to another name: each refused as
// an outage, in the register's words naming its cause, before anything of the login crossed
// (the relay in the way holds none of it).
TEST_F(TlsTest, ALinkThatCannotBeVerifiedIsRefusedBeforeTheLoginLeaves) {
    const int semTls = ServidorTeste::Atual().porta;  // the run's server, in clear
    struct Caso {
        const char* nome;
        int porta;
        bool tiraTls;
        const char* inicio;
    };
    const Caso casos[] = {
        {"relay stripping TLS", daLoja->Porta(), true,
         "O servidor de dados 127.0.0.1 não ofereceu conexão segura (TLS), que este caixa exige"},
        {"server without TLS", semTls, false,
         "O servidor de dados 127.0.0.1 não ofereceu conexão segura (TLS)"},
        {"another authority", deOutra->Porta(), false,
         "A conexão segura (TLS) com o servidor de dados 127.0.0.1 falhou: o certificado do "
         "servidor não é da autoridade"},
        {"another name", deOutroNome->Porta(), false,
         "A conexão segura (TLS) com o servidor de dados 127.0.0.1 falhou: o certificado do "
         "servidor foi feito para outro nome, não para 127.0.0.1"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ReleMysql rele(caso.porta, caso.tiraTls);
        Conexao c;
        configura(c, rele.Porta());
        if (caso.porta == semTls) {
            c.Username = "root";
            c.Password = ServidorTeste::Atual().senhaRoot;
            c.Database.clear();
        }
        try {
            c.Connect();
            ADD_FAILURE() << "connected";
        } catch (const ErroBanco& e) {
            EXPECT_TRUE(e.SemConexao()) << "an outage: the register goes on in contingency";
            EXPECT_TRUE(e.Mensagem().startsWith(QString::fromUtf8(caso.inicio)))
                << e.Mensagem().toStdString();
        }
        EXPECT_FALSE(c.Connected());
        EXPECT_FALSE(rele.DoCliente().contains(c.Username.toUtf8()))
            << "the account crossed: " << rele.DoCliente().toHex().toStdString();
    }
    // The relay does pass a login on: a client that does not insist on TLS sends it in clear.
    ReleMysql rele(daLoja->Porta(), true);
    Conexao semCa;
    configura(semCa, rele.Porta());
    semCa.CA.clear();
    EXPECT_THROW(semCa.Connect(), ErroBanco);  // the account itself requires TLS
    EXPECT_TRUE(rele.DoCliente().contains("caixa"));
}

// The technician's tool, while it makes the server's certificate anew for a new address, takes
// one of the shop's authority made out to the old name, and still refuses another authority's.
TEST_F(TlsTest, WithoutTheNameTheAuthorityIsStillChecked) {
    for (const auto& [servidor, entra] :
         {std::pair{deOutroNome, true}, std::pair{deOutra, false}}) {
        Conexao c;
        configura(c, servidor->Porta());
        c.ConfereNomeDoServidor = false;
        if (entra) {
            EXPECT_NO_THROW(c.Connect());
            EXPECT_FALSE(c.Cifra().isEmpty());
        } else {
            EXPECT_THROW(c.Connect(), ErroBanco);
        }
    }
}

// TLS turned on under a running register: its account now requires TLS, which a register
// without the shop's authority is told as such (not as a wrong password), an outage for it
// (contingency) until it has the new settings file. With CA= set a refusal is of the password,
// and the login never crosses in clear.
TEST_F(TlsTest, ARunningRegisterIsToldWhyTheServerRefusesItsAccount) {
    Conexao root;
    daLoja->Dados().Configura(root, QString());
    root.Connect();
    root.ExecutaTexto("create user if not exists 'antigo'@'127.0.0.1' identified by 'a1'");
    root.ExecutaTexto("grant all on loja.* to 'antigo'@'127.0.0.1'");
    Conexao semCa;
    configura(semCa, daLoja->Porta());
    semCa.CA.clear();
    semCa.Username = "antigo";
    semCa.Password = "a1";
    semCa.Connect();
    EXPECT_TRUE(semCa.Cifra().isEmpty());
    Query id(semCa);
    id.SQL = QStringList{"select connection_id()"};
    id.Open();
    root.ExecutaTexto("alter user 'antigo'@'127.0.0.1' require ssl");
    root.ExecutaTexto("kill " + id.Fields(0).AsString());  // as the server's restart does
    Query q(semCa);
    q.SQL = QStringList{"select 1"};
    try {
        q.Open();
        ADD_FAILURE() << "read without TLS";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.SemConexao() && e.ContaRecusada() && e.ExigeTls());
        EXPECT_EQ(e.Mensagem().toStdString(),
                  "O servidor exige conexão segura (TLS) deste caixa: copie o pdv-lumira.conf "
                  "novo do servidor.");
    }
    EXPECT_FALSE(semCa.Connected()) << "the TLS login that told it is never used";

    ReleMysql rele(daLoja->Porta(), false);
    Conexao comCa;
    configura(comCa, rele.Porta());
    comCa.Username = "antigo";
    comCa.Password = "outra";
    try {
        comCa.Reconecta();
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.ContaRecusada() && !e.ExigeTls());
        EXPECT_EQ(e.Mensagem().toStdString(),
                  "O servidor recusou a senha deste caixa: copie o pdv-lumira.conf novo do "
                  "servidor.");
    }
    EXPECT_FALSE(rele.DoCliente().contains("antigo")) << "a login crossed in clear";
    root.ExecutaTexto("drop user 'antigo'@'127.0.0.1'");
}

// At start-up the same refusal opens the register for the local login, as an outage does: a
// server that stopped offering TLS is an insecure link, never a wrong password.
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
    credenciais.CA = pastas->loja.filePath("ca.pem");
    for (const auto& [porta, inicio] :
         {std::pair{deOutra->Porta(), "A conexão segura (TLS)"},
          std::pair{ServidorTeste::Atual().porta, "O servidor de dados 127.0.0.1 não ofereceu"}}) {
        credenciais.Porta = porta;
        DialogosRoteirizados dialogos;
        Conexao conexao;
        Inicializacao inicializacao(conexao, dialogos,
                                    ArquivosConexao(programa.path(), reserva.path()), credenciais);
        ASSERT_TRUE(inicializacao.Conectar(true));
        EXPECT_TRUE(inicializacao.SemServidor());
        ASSERT_EQ(dialogos.Mensagens().size(), 1);
        EXPECT_TRUE(dialogos.Mensagens().first().startsWith(QString::fromUtf8(inicio)))
            << dialogos.Mensagens().first().toStdString();
    }

    credenciais.CA = programa.filePath("nao-existe.pem");
    EXPECT_TRUE(credenciais.Problemas().join(' ').contains("não pode ser lida"));
}

}  // namespace
