/*
 * Logs in through the login dialog by keyboard against a test database seeded with one active
 * user, whose password is stored encrypted with the key the dialog is given, and one blocked user.
 * Each test types a name and Enter, then a password and Enter, and checks where the focus went,
 * the session left on the Caixa, the dialog's result and what the scripted dialogs showed. Esc and
 * a blocked user both close the dialog with FimSolicitado set instead of accepting it.
 */
#include "windows/login.h"
#include "selling/caixa.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

class TLoginTest : public testing::Test {
protected:
    void SetUp() override {
        // CAIXA's password is encrypted with 4321, the same key TLogin receives below; JOAO has
        // status N and a plain password.
        banco.ExecutaScript(
            "insert into cadparametos (codfilial, CodCliConsumidor) values (1, 1);\n"
            "insert into cadperfil (codperfil, descricao) values (1, 'CAIXA');\n"
            "insert into cadusuario (codusur, login, senha, perfil, status, codcaixa) values\n"
            " (1, 'CAIXA', AES_ENCRYPT('caixa1', 4321), 1, 'S', '001'),\n"
            " (2, 'JOAO', 'joao33', 1, 'N', '003');\n");
        // Collects every name the dialog reports, so tests can check the last one it showed.
        login.ValorNomeChange = [this](const QString& nome) { nomesVistos << nome; };
        login.show();
        QApplication::setActiveWindow(&login);
        (void)QTest::qWaitForWindowActive(&login);  // offscreen windows may never become active
    }
    // Types a text and presses Enter, as the operator does; lets queued work run.
    void digitaEnter(const QString& texto) {
        QTest::keyClicks(QApplication::focusWidget(), texto);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    // Members are built in declaration order, so the database exists before the Caixa takes its
    // connection, and the Caixa before the dialog that uses it.
    Caixa caixa{banco.conexao(), dialogos};
    TLogin login{caixa, "4321"};
    QStringList nomesVistos;
};

TEST_F(TLoginTest, EnterMovesToThePasswordAndLogsIn) {
    EXPECT_TRUE(login.ValorNome->hasFocus());
    digitaEnter("caixa");
    EXPECT_EQ(login.ValorNome->text(), "CAIXA");  // upper case as typed
    EXPECT_TRUE(login.ValorSenha->hasFocus());
    EXPECT_EQ(login.ValorSenha->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(nomesVistos.last(), "CAIXA");
    digitaEnter("CAIXA1");  // lower case as typed
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(caixa.Sessao.NomeLogin, "CAIXA");
    EXPECT_TRUE(dialogos.Exibidos().isEmpty());
}

TEST_F(TLoginTest, WrongPasswordKeepsTheWindowForAnotherTry) {
    digitaEnter("CAIXA");
    digitaEnter("errada");
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Senha ou login errado."});
    EXPECT_EQ(login.ValorSenha->text(), "");
    EXPECT_TRUE(login.ValorNome->hasFocus());
    EXPECT_EQ(nomesVistos.last(), "CAIXA");  // the label keeps the last typed name
    // The name field still holds CAIXA, so an empty Enter only moves on to the password.
    digitaEnter("");
    digitaEnter("caixa1");
    EXPECT_EQ(login.result(), QDialog::Accepted);
}

TEST_F(TLoginTest, BlockedUserEndsTheProgram) {
    digitaEnter("JOAO");
    digitaEnter("joao33");
    EXPECT_FALSE(login.isVisible());
    EXPECT_TRUE(login.FimSolicitado());
    // JOAO's password is right, yet his status ends the program with one titled message instead of
    // accepting the login.
    EXPECT_NE(login.result(), QDialog::Accepted);
    ASSERT_EQ(dialogos.Exibidos().size(), 1);
    EXPECT_EQ(dialogos.Exibidos()[0].titulo, "Login não autorizado");
}

TEST_F(TLoginTest, EscEndsTheProgram) {
    QTest::keyClicks(login.ValorNome, "CAI");
    QTest::keyClick(login.ValorNome, Qt::Key_Escape);
    EXPECT_FALSE(login.isVisible());
    EXPECT_TRUE(login.FimSolicitado());
    EXPECT_TRUE(dialogos.Exibidos().isEmpty());
}

}  // namespace
