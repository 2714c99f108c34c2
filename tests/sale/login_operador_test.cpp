/*
 * Drives LoginOperador against a test database and scripted dialogs. Tentar checks a login against
 * cadusuario, whether the password is stored encrypted or plain, and returns Aceito, Recusado or
 * Bloqueado; on success it fills the Caixa's session and screen labels. AlteraDataHoraSistema sets
 * a clock from the server's time.
 */
#include "sale/login_operador.h"
#include "data/conexao.h"
#include "sale/caixa.h"
#include "sale/relogio_sistema.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>

namespace {

// Every plain refusal shows this same text, whatever the reason: a wrong password, an unknown
// login or a perfil with no cadperfil row all look alike.
const char* kErrado = "Senha ou login errado.";

class LoginOperadorTest : public testing::Test {
protected:
    void SetUp() override {
        // CIFRADA's password is encrypted with the same key the fixture hands LoginOperador. PLANA
        // is plain, with an empty status and a codcaixa without digits. SEMPERFIL points at a
        // missing profile and BLOQUEADO has status N. ASPA's stored password, once the SQL escapes
        // are undone, holds a quote and a backslash.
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
    // Only the digits of codcaixa are kept, so CX-007 becomes 007.
    EXPECT_EQ(caixa.Sessao.CodCaixa, "007");
    EXPECT_EQ(caixa.Sessao.CodFilial, "1");
    EXPECT_EQ(caixa.qryParametros.SQL.join("\n"), "select * from cadparametos where codfilial=1");
    EXPECT_EQ(caixa.qryParametros.FieldByName("codfilial").AsString(), "1");
    EXPECT_TRUE(caixa.Tela.lblUsuarioVisivel);
    EXPECT_TRUE(caixa.Tela.lblCaixaVisivel);
    EXPECT_EQ(caixa.Tela.lblUsuario, "CIFRADA");

    // A fresh LoginOperador on the same Caixa replaces the session the first login left, and
    // neither accepted login shows any dialog.
    LoginOperador outro{caixa, "4321"};
    EXPECT_EQ(outro.Tentar("PLANA", "plana1"), LoginOperador::Resultado::Aceito);
    EXPECT_EQ(caixa.Sessao.CodCaixa, "00000000000");  // codcaixa without digits
    EXPECT_TRUE(dialogos.Exibidos().isEmpty());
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
    // Each attempt starts from an empty dialog log, so the checks see exactly the one dialog that
    // refusal showed.
    for (const auto& [nome, senha] : casos) {
        dialogos.Limpa();
        EXPECT_EQ(login.Tentar(nome, senha), LoginOperador::Resultado::Recusado) << nome;
        ASSERT_EQ(dialogos.Exibidos().size(), 1) << nome;
        EXPECT_EQ(dialogos.Exibidos()[0].texto, kErrado) << nome;
        EXPECT_EQ(dialogos.Exibidos()[0].titulo, "Informação");
        EXPECT_EQ(dialogos.Exibidos()[0].icone, Icone::Aviso);
    }
    // None of the refusals wrote anything into the session.
    EXPECT_TRUE(caixa.Sessao.NomeLogin.isEmpty());
    // ASPA was refused above only because its password lacked the backslash; given in full, with
    // both the quote and the backslash, it matches the stored value.
    EXPECT_EQ(login.Tentar("ASPA", "o'k\\1"), LoginOperador::Resultado::Aceito);
    // A 5000-character login and password are refused like any other unknown user.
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
    // With the port pointing where nothing listens, the attempt cannot connect. It comes back as
    // Recusado with the outage message naming the configured server, instead of the refusal
    // dialog.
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

// Records each moment it is asked to set, instead of changing the machine's clock.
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
    // Naming the server by address instead of localhost makes the clock be set once, to the
    // server's date with the milliseconds zeroed.
    LoginOperador::AlteraDataHoraSistema(caixa, relogio);
    ASSERT_EQ(relogio.definidos.size(), 1);
    EXPECT_EQ(relogio.definidos[0].date().toString("yyyy-MM-dd"),
              banco.Valor("select date_format(current_date, '%Y-%m-%d')"));
    EXPECT_EQ(relogio.definidos[0].time().msec(), 0);
}

}  // namespace
