#include "selling/login_operador.h"
#include "locais/verificador_local.h"
#include "selling/caixa.h"
#include "selling/relogio_sistema.h"
#include "servidor/conexao.h"
#include "servidor/query.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

const char* kErrado = "Senha ou login errado.";
const char* kErradoSemServidor =
    "Senha ou login errado. Sem o servidor de dados, só entra quem entrou neste caixa com o "
    "servidor nos últimos 7 dias.";

class LoginOperadorTest : public testing::Test {
protected:
    void SetUp() override {
        banco.ExecutaScript(
            "insert into cadparametos (codfilial, CodCliConsumidor) values (1, 1), (2, 2);\n"
            "insert into cadperfil (codperfil, descricao) values (1, 'CAIXA');\n"
            "insert into cadusuario (codusur, login, senha, perfil, status, codcaixa) values\n"
            " (10, 'CIFRADA', AES_ENCRYPT('abc123', 4321), 1, 'S', 'CX-007'),\n"
            " (11, 'PLANA', 'plana1', 1, '', 'SEM'),\n"
            " (12, 'SEMPERFIL', 'x1', 99, 'S', '1'),\n"
            " (13, 'BLOQUEADO', 'b1', 1, 'N', '2'),\n"
            " (14, 'ASPA', 'o''k\\\\1', 1, 'S', '3');\n");
    }
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
    LoginOperador login{caixa, "4321"};
};

TEST_F(LoginOperadorTest, AcceptsBothStoredFormsAndFillsTheSession) {
    EXPECT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
    EXPECT_EQ(caixa.Sessao.NomeLogin, "CIFRADA");
    EXPECT_EQ(caixa.Sessao.CodUsuario, "10");
    EXPECT_EQ(caixa.Sessao.CodCaixa, "007");
    EXPECT_EQ(caixa.Sessao.CodFilial, "1");
    EXPECT_EQ(caixa.qryParametros.SQL.join("\n"), "select * from cadparametos where codfilial=1");
    EXPECT_EQ(caixa.qryParametros.FieldByName("codfilial").AsString(), "1");
    EXPECT_TRUE(caixa.Tela.lblUsuarioVisivel);
    EXPECT_TRUE(caixa.Tela.lblCaixaVisivel);
    EXPECT_EQ(caixa.Tela.lblUsuario, "CIFRADA");

    LoginOperador outro{caixa, "4321"};
    EXPECT_EQ(outro.Tentar("PLANA", "plana1"), LoginOperador::Resultado::Aceito);
    EXPECT_EQ(caixa.Sessao.CodCaixa, "00000000000");  // codcaixa without digits
    EXPECT_TRUE(dialogos.Exibidos().isEmpty());
}

// A machine whose settings give its register number ([Caixa] Numero) is that register whoever
// logs in; without one, the operator's record says it. The screen shows it in three digits.
TEST_F(LoginOperadorTest, TheMachinesRegisterNumberWinsOverTheOperatorsRecord) {
    const struct {
        const char* daMaquina;
        const char* codCaixa;
        const char* tela;
    } casos[] = {{"", "007", "CAIXA: 007"}, {"3", "3", "CAIXA: 003"}, {"012", "12", "CAIXA: 012"}};
    for (const auto& c : casos) {
        caixa.NumeroDaMaquina = c.daMaquina;
        ASSERT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
        EXPECT_EQ(caixa.Sessao.CodCaixa, c.codCaixa) << c.daMaquina;
        EXPECT_EQ(caixa.Tela.lblCaixa, c.tela) << c.daMaquina;
    }
}

TEST_F(LoginOperadorTest, RefusalsAndInjectionAttempts) {
    const std::pair<const char*, const char*> casos[] = {
        {"CIFRADA", "errada"},
        {"SEMPERFIL", "x1"},  // its perfil has no cadperfil row
        {"NINGUEM", "abc123"},
        {"CIFRADA", "ABC123"},  // the AES form is case-sensitive
        {"' OR '1'='1", "' OR '1'='1"},
        {"CIFRADA' -- ", "x"},
        {"PLANA", "x' or 'a'='a"},
        {"\\", "\\'"},
        {"ASPA", "o'k"},
    };
    for (const auto& [nome, senha] : casos) {
        dialogos.Limpa();
        EXPECT_EQ(login.Tentar(nome, senha), LoginOperador::Resultado::Recusado) << nome;
        ASSERT_EQ(dialogos.Exibidos().size(), 1) << nome;
        EXPECT_EQ(dialogos.Exibidos()[0].texto, kErrado) << nome;
        EXPECT_EQ(dialogos.Exibidos()[0].titulo, "Informação");
        EXPECT_EQ(dialogos.Exibidos()[0].icone, Icone::Aviso);
    }
    EXPECT_TRUE(caixa.Sessao.NomeLogin.isEmpty());
    EXPECT_EQ(login.Tentar("ASPA", "o'k\\1"), LoginOperador::Resultado::Aceito);
    EXPECT_EQ(login.Tentar(QString(5000, u'A'), QString(5000, u'b')),
              LoginOperador::Resultado::Recusado);
}

TEST_F(LoginOperadorTest, BlockedUserIsRefusedWithTheMessage) {
    EXPECT_EQ(login.Tentar("BLOQUEADO", "b1"), LoginOperador::Resultado::Bloqueado);
    ASSERT_EQ(dialogos.Exibidos().size(), 1);
    EXPECT_EQ(dialogos.Exibidos()[0].titulo, "Login não autorizado");
    EXPECT_EQ(dialogos.Exibidos()[0].texto,
              "Você está cadastrado no sistema, mas, não \rpossui autorização para usá-lo neste "
              "momento. \r\rConsulte o administrador do sistema.");
    EXPECT_EQ(dialogos.Exibidos()[0].icone, Icone::Erro);
    EXPECT_FALSE(caixa.Tela.lblUsuarioVisivel);
}

TEST_F(LoginOperadorTest, UnreachableDatabaseShowsTheOutageAndRecoversByItself) {
    Conexao& conexao = banco.conexao();
    const int porta = conexao.Port;
    conexao.Disconnect();
    conexao.Port = 1;  // nothing answers there
    EXPECT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Recusado);
    ASSERT_EQ(dialogos.Mensagens().size(), 1);
    EXPECT_EQ(dialogos.Mensagens()[0],
              "Sem conexão com o servidor de dados (127.0.0.1). Verifique "
              "a rede; a venda em andamento está preservada.");
    conexao.Port = porta;  // the server answers again: the next attempt connects by itself
    EXPECT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
}

struct RelogioGravador : RelogioSistema {
    QList<QDateTime> definidos;
    void Define(const QDateTime& momento) override { definidos << momento; }
};

TEST_F(LoginOperadorTest, ClockFollowsTheServerUnlessItIsLocalhost) {
    RelogioGravador relogio;
    banco.conexao().Server = "localhost";
    LoginOperador::AlteraDataHoraSistema(caixa, relogio);
    EXPECT_TRUE(relogio.definidos.isEmpty());

    banco.conexao().Server = "127.0.0.1";
    LoginOperador::AlteraDataHoraSistema(caixa, relogio);
    ASSERT_EQ(relogio.definidos.size(), 1);
    EXPECT_EQ(relogio.definidos[0].date().toString("yyyy-MM-dd"),
              banco.Valor("select date_format(current_date, '%Y-%m-%d')"));
    EXPECT_EQ(relogio.definidos[0].time().msec(), 0);
}

}  // namespace

namespace {

// A register switched on while the server does not answer: an operator who logged in online on
// this register lately logs in from the local verifier and the register starts in contingency.
class LoginSemServidorTest : public LoginOperadorTest {
protected:
    void SetUp() override {
        LoginOperadorTest::SetUp();
        login.Verificador = &verificador;
        login.Espera = [this](int ms) { esperas << ms; };
    }
    void TearDown() override { voltaServidor(); }
    // The server stops answering: the next statement finds nobody on its port.
    void semServidor() {
        Conexao& c = banco.conexao();
        servidor = c.Server;
        socket = c.Socket;
        c.Disconnect();
        c.Server = "127.0.0.1:1";
        c.Socket.clear();
        c.RegistraErro(2006);
    }
    void voltaServidor() {
        if (!servidor.isEmpty()) {
            banco.conexao().Server = servidor;
            banco.conexao().Socket = socket;
            servidor.clear();
        }
    }
    QTemporaryDir pasta;
    VerificadorLocal verificador{pasta.filePath("operadores.sqlite")};
    QList<int> esperas;
    QString servidor, socket;
};

TEST_F(LoginSemServidorTest, AnOperatorWhoLoggedInOnlineSellsWithoutTheServer) {
    ASSERT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
    EXPECT_FALSE(caixa.EntrouSemServidor);
    caixa.Sessao = {};
    semServidor();
    EXPECT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
    EXPECT_TRUE(caixa.EntrouSemServidor);
    EXPECT_EQ(caixa.Sessao.NomeLogin, "CIFRADA");
    EXPECT_EQ(caixa.Sessao.CodUsuario, "10");
    EXPECT_EQ(caixa.Sessao.CodCaixa, "007");
    EXPECT_EQ(caixa.Sessao.CodFilial, "1");
    EXPECT_TRUE(dialogos.Exibidos().isEmpty()) << dialogos.Mensagens().join('|').toStdString();

    // Neither the password nor the shop's encrypted form of it is in the file.
    QFile arquivo(pasta.filePath("operadores.sqlite"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray conteudo = arquivo.readAll();
    EXPECT_FALSE(conteudo.contains("abc123"));
    voltaServidor();
    const QByteArray cifrada = QByteArray::fromHex(
        banco.Valor("select hex(senha) from cadusuario where codusur=10").toLatin1());
    EXPECT_FALSE(conteudo.contains(cifrada));
    EXPECT_EQ(QFile::permissions(pasta.filePath("operadores.sqlite")) & 0x0077, 0);
}

// Without the server the machine's number holds as well: the session is this register's.
TEST_F(LoginSemServidorTest, WithoutTheServerTheMachinesRegisterNumberHolds) {
    caixa.NumeroDaMaquina = "4";
    ASSERT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
    caixa.Sessao = {};
    caixa.Tela.lblCaixa.clear();
    semServidor();
    ASSERT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
    EXPECT_TRUE(caixa.EntrouSemServidor);
    EXPECT_EQ(caixa.Sessao.CodCaixa, "4");
    EXPECT_EQ(caixa.Tela.lblCaixa, "CAIXA: 004");
}

// Each login name waits for its own wrong passwords; an unknown login gets the same message
// and is counted the same (nobody learns which logins exist).
TEST_F(LoginSemServidorTest, WrongPasswordsWaitPerLoginAndUnknownLoginsLookTheSame) {
    ASSERT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
    ASSERT_EQ(login.Tentar("PLANA", "plana1"), LoginOperador::Resultado::Aceito);
    semServidor();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(login.Tentar("CIFRADA", "errada"), LoginOperador::Resultado::Recusado);
    }
    EXPECT_EQ(esperas, (QList<int>{2000, 4000}));  // after three in a row, as the release
    EXPECT_EQ(dialogos.Mensagens(), QStringList(5, kErradoSemServidor));
    esperas.clear();
    EXPECT_EQ(login.Tentar("PLANA", "plana1"), LoginOperador::Resultado::Aceito);
    EXPECT_TRUE(esperas.isEmpty()) << "another login does not wait for CIFRADA's failures";
    EXPECT_EQ(verificador.FalhasSeguidas("CIFRADA"), 5);
    EXPECT_EQ(login.Tentar("NINGUEM", "x"), LoginOperador::Resultado::Recusado);
    EXPECT_EQ(dialogos.Mensagens().last(), kErradoSemServidor);
    EXPECT_EQ(verificador.FalhasSeguidas("ninguem"), 1);
    EXPECT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
    EXPECT_EQ(esperas, QList<int>{8000});
    EXPECT_EQ(verificador.FalhasSeguidas("CIFRADA"), 0);

    VerificadorLocal::Operador operador;
    const QDateTime daqui8Dias = QDateTime::currentDateTime().addDays(8);
    EXPECT_EQ(verificador.Verifica(banco.conexao().Database, "cifrada", "abc123", daqui8Dias, 7,
                                   operador),
              VerificadorLocal::Resultado::Antigo);
    login.DiasSemServidor = 0;  // never without the server: the outage is said
    EXPECT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Recusado);
    EXPECT_TRUE(dialogos.Mensagens().last().startsWith("Sem conexão com o servidor de dados ("))
        << dialogos.Mensagens().last().toStdString();
}

// The shop database refusing an operator (a password changed there, a block) ends that
// operator's logins without the server at once, not days later.
TEST_F(LoginSemServidorTest, AnOperatorRefusedOnlineIsRefusedWithoutTheServer) {
    ASSERT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
    ASSERT_EQ(login.Tentar("PLANA", "plana1"), LoginOperador::Resultado::Aceito);
    banco.ExecutaScript(
        "update cadusuario set senha = AES_ENCRYPT('nova12', 4321) where login = 'CIFRADA';\n"
        "update cadusuario set status = 'N' where login = 'PLANA';\n");
    EXPECT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Recusado);
    EXPECT_EQ(login.Tentar("PLANA", "plana1"), LoginOperador::Resultado::Bloqueado);
    semServidor();
    EXPECT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Recusado);
    EXPECT_EQ(login.Tentar("PLANA", "plana1"), LoginOperador::Resultado::Recusado);
    EXPECT_FALSE(caixa.EntrouSemServidor);
}

// A clock set back (a dead battery at a power-on during an outage) makes every verifier's age
// meaningless: the login without the server is refused and the clock is named.
TEST_F(LoginSemServidorTest, AClockSetBackIsSaidAndTrustsNoVerifier) {
    ASSERT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
    const QString b = banco.conexao().Database;
    const QDateTime agora = QDateTime::currentDateTime();
    VerificadorLocal::Operador op;
    using R = VerificadorLocal::Resultado;
    EXPECT_EQ(verificador.Verifica(b, "CIFRADA", "abc123", agora.addSecs(-60), 7, op), R::Aceito);
    EXPECT_EQ(verificador.Verifica(b, "CIFRADA", "abc123", agora.addDays(-1), 7, op),
              R::RelogioAtrasado);
    EXPECT_EQ(verificador.Verifica(b, "CIFRADA", "abc123", agora.addDays(3), 7, op), R::Aceito);
    EXPECT_EQ(verificador.Verifica(b, "CIFRADA", "abc123", agora.addDays(1), 7, op),
              R::RelogioAtrasado)
        << "before the latest time this register has seen";
    EXPECT_EQ(verificador.Verifica(b, "CIFRADA", "errada", agora.addDays(1), 7, op), R::SenhaErrada)
        << "the password first";

    semServidor();  // the register now runs three days behind what it has seen
    EXPECT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Recusado);
    EXPECT_TRUE(dialogos.Mensagens().last().startsWith("O relógio deste computador marca "))
        << dialogos.Mensagens().last().toStdString();
}

// A clock once ahead (copied from a server that was ahead, or typed wrong) and then mended locks
// nobody out: the next online login trusts the server's time again. A clock set back below what
// the server last said is still refused.
TEST_F(LoginSemServidorTest, AClockOnceAheadThenMendedLocksNobodyOut) {
    ASSERT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
    ASSERT_EQ(login.Tentar("PLANA", "plana1"), LoginOperador::Resultado::Aceito);
    const QString b = banco.conexao().Database;
    const QDateTime agora = QDateTime::currentDateTime();
    VerificadorLocal::Operador op;
    using R = VerificadorLocal::Resultado;
    // Three days ahead for a while: a login without the server then.
    ASSERT_EQ(verificador.Verifica(b, "PLANA", "plana1", agora.addDays(3), 7, op), R::Aceito);
    // Mended; an online login of another operator.
    ASSERT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
    semServidor();
    EXPECT_EQ(login.Tentar("PLANA", "plana1"), LoginOperador::Resultado::Aceito)
        << dialogos.Mensagens().join('|').toStdString();
    EXPECT_EQ(verificador.Verifica(b, "PLANA", "plana1", agora.addDays(-1), 7, op),
              R::RelogioAtrasado);
}

// The register's clock two days behind the server's. An online login whose two reads of the
// server's time are both cut must not take the register's clock for the server's: a login without
// the server at that clock is still refused, as it is after a login that read the time.
TEST_F(LoginSemServidorTest, ACutReadOfTheServersTimeTrustsTheClockNoLess) {
    Query adiante(banco.conexao());
    adiante.SQL = QStringList{"set timestamp = unix_timestamp() + 2 * 86400"};
    adiante.ExecSQL();
    ASSERT_EQ(login.Tentar("CIFRADA", "abc123"), LoginOperador::Resultado::Aceito);
    const QDateTime confiado = verificador.MaisRecenteVisto();
    ASSERT_GT(confiado, QDateTime::currentDateTime().addDays(1));

    const auto cortada = banco.MataConexaoAntesDe("select utc_timestamp()", 2);
    ASSERT_EQ(login.Tentar("PLANA", "plana1"), LoginOperador::Resultado::Aceito);
    ASSERT_TRUE(*cortada);
    EXPECT_EQ(verificador.MaisRecenteVisto(), confiado);

    semServidor();
    for (const auto& [nome, senha] : {std::pair{"CIFRADA", "abc123"}, {"PLANA", "plana1"}}) {
        EXPECT_EQ(login.Tentar(nome, senha), LoginOperador::Resultado::Recusado) << nome;
        EXPECT_TRUE(dialogos.Mensagens().last().startsWith("O relógio deste computador marca "))
            << dialogos.Mensagens().last().toStdString();
    }
    EXPECT_FALSE(caixa.EntrouSemServidor);
}

// A server keeping its clock in another zone than the till's (here five hours apart), both
// clocks right: an online login, then the server goes away, and the same operator gets in a
// moment later (the server's time is taken as an instant, not as the till's wall time).
TEST_F(LoginSemServidorTest, AServerInAnotherZoneLocksNobodyOut) {
    Query zona(banco.conexao());
    zona.SQL = QStringList{"set time_zone = '+05:00'"};
    zona.ExecSQL();
    ASSERT_EQ(login.Tentar("PLANA", "plana1"), LoginOperador::Resultado::Aceito);
    caixa.Sessao = {};
    semServidor();
    EXPECT_EQ(login.Tentar("PLANA", "plana1"), LoginOperador::Resultado::Aceito)
        << dialogos.Mensagens().join('|').toStdString();
}

// A password changed, an operator blocked or removed online: gone from the verifier at the next
// refresh of the local copy.
TEST_F(LoginSemServidorTest, ChangesMadeOnlineReachTheVerifierAtTheRefresh) {
    banco.ExecutaScript(
        "update cadusuario set senha = AES_ENCRYPT('b1', 4321) where codusur = 13;\n"
        "update cadusuario set status = 'S' where codusur = 13;\n");
    for (const auto& [nome, senha] : {std::pair{"CIFRADA", "abc123"},
                                      {"PLANA", "plana1"},
                                      {"BLOQUEADO", "b1"},
                                      {"ASPA", "o'k\\1"}}) {
        ASSERT_EQ(login.Tentar(nome, senha), LoginOperador::Resultado::Aceito) << nome;
    }
    banco.ExecutaScript(
        "update cadusuario set senha = AES_ENCRYPT('nova12', 4321) where codusur = 10;\n"
        "update cadusuario set status = 'N' where codusur = 13;\n"
        "delete from cadusuario where codusur = 14;\n");
    QHash<QString, VerificadorLocal::NoServidor> operadores;
    Query q(banco.conexao());
    q.SQL = QStringList{"select login, senha, status from cadusuario"};
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        operadores.insert(q.FieldByName("login").AsString().toLower(),
                          {q.FieldByName("senha").AsVariant().toByteArray(),
                           q.FieldByName("status").AsString() == "N"});
    }
    verificador.Reconcilia(banco.conexao().Database, operadores);
    const QString b = banco.conexao().Database;
    EXPECT_FALSE(verificador.Conhece(b, "CIFRADA"));
    EXPECT_TRUE(verificador.Conhece(b, "PLANA"));
    EXPECT_FALSE(verificador.Conhece(b, "BLOQUEADO"));
    EXPECT_FALSE(verificador.Conhece(b, "ASPA"));
    EXPECT_FALSE(verificador.Conhece("outra_loja", "PLANA"));
}

}  // namespace
