/*
 * Checks how Inicializacao::Conectar reads the server from sys.txt and the database from
 * banco.txt, opens the Conexao with the given credentials and reports each failure through the
 * scripted dialogs. Each file is looked up in the program folder first and then in the reserve
 * folder. The fixture's conecta() builds a fresh Inicializacao over the shared conexao, dialogos
 * and credenciais, then wraps BeforeConnect so every connection attempt bumps tentativas. A test
 * therefore writes its files and adjusts credenciais first, calls conecta, and then inspects
 * tentativas, the dialogs and the connection's fields.
 */
#include "app/inicializacao.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes the bytes exactly as given, adding no newline. An ASSERT inside a void helper only leaves
// the helper, so the calling test goes on after a failed open.
void escreve(const QString& caminho, const QByteArray& conteudo) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// Expected text when neither folder holds sys.txt.
const QString kSemArquivo =
    "Está faltando o arquivo de configuração do sistema procure o responsável pelo sistema.";
// Start of every start-up failure message; the cause follows after "\r\r".
const QString kSemConexao = "Não foi possível conectar ao banco de dados.";

class InicializacaoTest : public testing::Test {
protected:
    // A database of its own for each test; tests reach its name through banco.Nome().
    BancoTeste banco;
    QTemporaryDir programa, reserva;
    DialogosRoteirizados dialogos;
    Conexao conexao;
    CredenciaisBanco credenciais;
    // Counts BeforeConnect calls; a test that connects more than once must reset it itself.
    int tentativas = 0;

    // By default the credentials reach the run's shared server with its root password as SenhaA.
    void SetUp() override {
        credenciais.Porta = ServidorTeste::Atual().porta;
        credenciais.SenhaA = ServidorTeste::Atual().senhaRoot;
    }
    // Starts the register's connection as the program does and counts the attempts.
    bool conecta(bool podeSeguirSemServidor = false) {
        // Replaces any earlier Inicializacao, so a second call in one test uses the credenciais as
        // they stand at that moment.
        inicializacao = std::make_unique<Inicializacao>(
            conexao, dialogos, ArquivosConexao(programa.path(), reserva.path()), credenciais);
        // The hook already in place is kept and called after the count, so whatever it did still
        // happens on each attempt.
        auto antes = conexao.BeforeConnect;
        conexao.BeforeConnect = [this, antes] {
            ++tentativas;
            antes();
        };
        // With the default false, a server that does not answer ends start-up with false.
        return inicializacao->Conectar(podeSeguirSemServidor);
    }
    void arquivosNoPrograma() {
        escreve(programa.filePath("sys.txt"), "127.0.0.1\n");
        escreve(programa.filePath("banco.txt"), banco.Nome().toUtf8() + "\n");
    }
    // An account of the test's database that the server takes only with the second password;
    // the settings name it with a first password the server refuses. Dropped by the caller.
    QString contaSoComASenhaB(const char* prefixo) {
        // The process id keeps accounts from runs in different processes apart, e.g.
        // "somente_b_4242".
        const QString usuario =
            QString("%1_%2").arg(QLatin1String(prefixo)).arg(QCoreApplication::applicationPid());
        banco.ExecutaScript(QString("create user '%1'@'127.0.0.1' identified by 'xy12345678';\n"
                                    "grant all on %2.* to '%1'@'127.0.0.1';\n")
                                .arg(usuario, banco.Nome()));
        arquivosNoPrograma();
        credenciais.Usuario = usuario;
        // SenhaA is one the server refuses, so a connection succeeds only by falling back to
        // SenhaB.
        credenciais.SenhaA = "1234567ab";
        credenciais.SenhaB = "xy12345678";
        return usuario;
    }
    std::unique_ptr<Inicializacao> inicializacao;
};

TEST_F(InicializacaoTest, ConnectsAndUpgradesTheSchema) {
    arquivosNoPrograma();
    // On failure the streamed dialog text shows why Conectar refused.
    ASSERT_TRUE(conecta()) << dialogos.Mensagens().join("\n").toStdString();
    EXPECT_TRUE(dialogos.Exibidos().isEmpty());
    EXPECT_EQ(tentativas, 1);
    EXPECT_EQ(conexao.Database, banco.Nome());
    Query q(conexao);
    // Reading a column of liberacaopreco shows that Conectar also upgraded the schema.
    q.SQL << "select NumNota from liberacaopreco limit 1";
    EXPECT_NO_THROW(q.Open());
}

TEST_F(InicializacaoTest, MissingServerFileEndsWithoutConnecting) {
    // banco.txt without any sys.txt is not enough: no attempt is made and a single error dialog
    // ends start-up.
    escreve(reserva.filePath("banco.txt"), "loja\n");
    EXPECT_FALSE(conecta());
    EXPECT_EQ(tentativas, 0);
    ASSERT_EQ(dialogos.Exibidos().size(), 1);
    EXPECT_EQ(dialogos.Exibidos()[0].titulo, "Atenção!");
    EXPECT_EQ(dialogos.Exibidos()[0].texto, kSemArquivo);
    EXPECT_EQ(dialogos.Exibidos()[0].icone, Icone::Erro);
}

TEST_F(InicializacaoTest, ServerFileInReserveAndDatabaseDefault) {
    // No trailing newline and no banco.txt: the server is still read, and the database falls back
    // to "beleza".
    escreve(reserva.filePath("sys.txt"), "127.0.0.1");
    EXPECT_FALSE(conecta());  // the default database "beleza" does not exist here
    EXPECT_EQ(conexao.Database, "beleza");
    // Three attempts before Conectar gives up, the same count as in every refused case below.
    EXPECT_EQ(tentativas, 3);
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{kSemConexao + "\r\rO banco beleza não existe no servidor 127.0.0.1: "
                                        "confira banco.txt (o banco de uma loja nova é criado "
                                        "com pdv-lumira-banco)."});
    // Unlike the missing-file dialog ("Atenção!", error icon), a connection failure uses "Atenção"
    // with a warning icon.
    EXPECT_EQ(dialogos.Exibidos()[0].titulo, "Atenção");
    EXPECT_EQ(dialogos.Exibidos()[0].icone, Icone::Aviso);
}

TEST_F(InicializacaoTest, DatabaseFileFoundApartFromServerFile) {
    // The program folder's sys.txt wins over the reserve's host.invalid, while banco.txt is still
    // found in the reserve although the program folder has sys.txt.
    escreve(programa.filePath("sys.txt"), "127.0.0.1\n");
    escreve(reserva.filePath("sys.txt"), "host.invalid\n");
    escreve(reserva.filePath("banco.txt"), banco.Nome().toUtf8());
    ASSERT_TRUE(conecta());
    EXPECT_EQ(conexao.Server, "127.0.0.1");
    EXPECT_EQ(conexao.Database, banco.Nome());
}

TEST_F(InicializacaoTest, TrailingBlanksReachTheConnection) {
    escreve(programa.filePath("sys.txt"), "127.0.0.1  \n");
    escreve(programa.filePath("banco.txt"), banco.Nome().toUtf8() + " \n");
    // The result is left unchecked: the blank-padded names need not reach a server, and only what
    // reaches the connection is under test.
    conecta();
    EXPECT_EQ(conexao.Server, "127.0.0.1  ");
    EXPECT_EQ(conexao.Database, banco.Nome() + " ");
}

TEST_F(InicializacaoTest, PasswordAIsTriedTwiceThenB) {
    const QString usuario = contaSoComASenhaB("somente_b");
    QStringList senhas;
    // Built by hand rather than through conecta, so the hook can record the password of each
    // attempt in order.
    const bool conectou = [&] {
        inicializacao = std::make_unique<Inicializacao>(
            conexao, dialogos, ArquivosConexao(programa.path(), reserva.path()), credenciais);
        auto antes = conexao.BeforeConnect;
        conexao.BeforeConnect = [&, antes] {
            senhas << conexao.Password;
            antes();
        };
        return inicializacao->Conectar();
    }();
    // The account is dropped straight after the attempt, before any check.
    banco.ExecutaScript(QString("drop user '%1'@'127.0.0.1';\n").arg(usuario));
    EXPECT_TRUE(conectou);
    // SenhaA is tried twice, then SenhaB once, and the last try succeeds.
    EXPECT_EQ(senhas, QStringList({"1234567ab", "1234567ab", "xy12345678"}));
    EXPECT_TRUE(dialogos.Exibidos().isEmpty());
}

// Each refusal names its cause, so that the technician knows what to mend.
TEST_F(InicializacaoTest, AFailedConnectionNamesItsCause) {
    struct Caso {
        const char* servidor;
        // A causa may hold %1, which receives the port actually used.
        int porta;  // 0: the test server's
        const char* senha;
        QString causa;
        const char* socket = "";
    };
    // A socket path inside the temp folder that nothing listens on.
    const QString socket = programa.filePath("nenhum.sock");
    // Kept alive outside the array because each Caso holds only a const char* into these bytes.
    const QByteArray socketUtf8 = socket.toUtf8();
    const Caso casos[] = {
        {"localhost", 0, nullptr,
         "O servidor de dados localhost não responde pelo socket local (" + socket +
             "): verifique se ele está instalado e ligado (systemctl status mariadb).",
         socketUtf8.constData()},
        {"host.invalid", 0, nullptr,
         "O servidor de dados host.invalid (porta %1) não responde: verifique se ele está "
         "ligado, o nome em sys.txt e a rede."},
        {"127.0.0.1", 1, nullptr,
         "O servidor de dados 127.0.0.1 (porta 1) não responde: verifique se ele está ligado, o "
         "nome em sys.txt e a rede."},
        {"127.0.0.1", 0, "errada",
         "O servidor 127.0.0.1 recusou o usuário root com as senhas de pdv-lumira.conf (SenhaA e "
         "SenhaB)."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.causa.toStdString());
        // The fixture and its connection carry over from case to case, so the count starts again
        // here.
        tentativas = 0;
        escreve(programa.filePath("sys.txt"), QByteArray(caso.servidor) + "\n");
        escreve(programa.filePath("banco.txt"), banco.Nome().toUtf8() + "\n");
        credenciais.Porta = caso.porta ? caso.porta : ServidorTeste::Atual().porta;
        credenciais.Socket = QString::fromUtf8(caso.socket);
        // Both passwords get the same value, so the wrong-password case fails with each of them.
        credenciais.SenhaA = credenciais.SenhaB =
            caso.senha ? QString(caso.senha) : ServidorTeste::Atual().senhaRoot;
        EXPECT_FALSE(conecta());
        EXPECT_EQ(tentativas, 3);
        ASSERT_FALSE(dialogos.Mensagens().isEmpty());
        // Dialogs pile up across cases, so only the newest one is compared. With port P the
        // host.invalid cause reads "(porta P)"; a cause without %1 passes through arg unchanged.
        EXPECT_EQ(dialogos.Mensagens().last(),
                  kSemConexao + "\r\r" + caso.causa.arg(credenciais.Porta));
    }
}

TEST_F(InicializacaoTest, FailingUpgradeShowsTheErrorAndKeepsTheConnection) {
    // With the table gone, the schema upgrade fails: its error is shown once, yet Conectar returns
    // true on the first attempt and stays connected.
    banco.ExecutaScript("drop table liberacaopreco;\n");
    arquivosNoPrograma();
    EXPECT_TRUE(conecta());
    EXPECT_EQ(tentativas, 1);
    ASSERT_EQ(dialogos.Mensagens().size(), 1);
    EXPECT_TRUE(dialogos.Mensagens()[0].contains("liberacaopreco"));
    EXPECT_TRUE(conexao.Connected());
}

}  // namespace

namespace {

// sys.txt names the nodes of a cluster, one a line: a node that does not answer gives way to the
// next, and the register stays on the one that answered.
TEST_F(InicializacaoTest, TheNextServerOfSysTxtTakesOver) {
    // The first node does not answer here, and the blank line between the names is skipped.
    escreve(programa.filePath("sys.txt"), "127.0.0.3\n\n127.0.0.1\n");
    escreve(programa.filePath("banco.txt"), banco.Nome().toUtf8() + "\n");
    ASSERT_TRUE(conecta()) << dialogos.Mensagens().join("\n").toStdString();
    EXPECT_EQ(conexao.Server, "127.0.0.1");
    // The node list keeps the file's order without the blank line.
    EXPECT_EQ(conexao.Servidores, QStringList({"127.0.0.3", "127.0.0.1"}));
    EXPECT_TRUE(dialogos.Exibidos().isEmpty());
    conexao.Disconnect();
    conexao.Connect();  // a reconnection starts with the node in use
    EXPECT_EQ(conexao.Server, "127.0.0.1");
}

}  // namespace

namespace {

// A register that may let operators log in without the server opens when the server does not
// answer, says so, and connects again by itself once it answers; a refused login still stops it.
TEST_F(InicializacaoTest, WithoutTheServerTheRegisterOpensForALocalLogin) {
    escreve(programa.filePath("sys.txt"), "127.0.0.1\n");
    escreve(programa.filePath("banco.txt"), banco.Nome().toUtf8() + "\n");
    credenciais.Porta = 1;  // nobody there
    // Allowed to go on without the server, Conectar returns true after the failure, and the
    // message drops the kSemConexao prefix in favour of a note about contingency sales.
    ASSERT_TRUE(conecta(true));
    EXPECT_TRUE(inicializacao->SemServidor());
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{"O servidor de dados 127.0.0.1 (porta 1) não responde: verifique se ele "
                          "está ligado, o nome em sys.txt e a rede.\r\rQuem entrou neste caixa "
                          "com o servidor nos últimos dias pode entrar e vender em contingência."});
    conexao.Port = ServidorTeste::Atual().porta;  // the server answers again
    Query q(conexao);
    q.SQL = QStringList{"select 1 um"};
    // Opening a query is enough to connect again once the port answers.
    q.Open();
    EXPECT_EQ(q.FieldByName("um").AsString(), "1");

    credenciais.Porta = ServidorTeste::Atual().porta;
    credenciais.SenhaA = credenciais.SenhaB = "errada";
    // A second Inicializacao with refused passwords returns false even with contingency allowed,
    // and SemServidor is false.
    EXPECT_FALSE(conecta(true));
    EXPECT_FALSE(inicializacao->SemServidor());
}

// A register switched on during an outage on a server that takes only the second password:
// its connection once the server answers, and the delivery's copy of it, try both.
TEST_F(InicializacaoTest, AfterAnOutageEveryConnectionTriesBothPasswords) {
    const QString usuario = contaSoComASenhaB("so_b");
    // The account takes only SenhaB, and the port is dead, so start-up goes into contingency.
    credenciais.Porta = 1;  // nobody there
    ASSERT_TRUE(conecta(true));
    ASSERT_TRUE(inicializacao->SemServidor());
    conexao.Port = ServidorTeste::Atual().porta;  // the server answers again
    auto le = [](Conexao& c) {
        Query q(c);
        q.SQL = QStringList{"select 1 um"};
        q.Open();
        return q.FieldByName("um").AsString();
    };
    Conexao entrega;
    // Copied while the connection has not yet reached the server, so the copy carries both
    // passwords too.
    entrega.CopiaParametros(conexao);
    EXPECT_EQ(le(conexao), "1");
    // Once connected, Password holds the password that worked.
    EXPECT_EQ(conexao.Password, "xy12345678") << "the one the server took";
    entrega.Connect();
    EXPECT_EQ(le(entrega), "1");

    Conexao semSenha;
    semSenha.CopiaParametros(conexao);
    semSenha.Password = "1234567ab";
    // Every password in OutrasSenhas is refused here, so Connect throws an access-denied error and
    // Password is left as it was set.
    semSenha.OutrasSenhas = {"1234567ab", "outra"};
    try {
        semSenha.Connect();
        ADD_FAILURE() << "connected with passwords the server refuses";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.AcessoNegado()) << e.Mensagem().toStdString();
        EXPECT_EQ(semSenha.Password, "1234567ab");
    }
    conexao.Disconnect();
    entrega.Disconnect();
    // The account is dropped only after both connections are closed.
    banco.ExecutaScript(QString("drop user '%1'@'127.0.0.1';\n").arg(usuario));
}

}  // namespace
