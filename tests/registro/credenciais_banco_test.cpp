/*
 * Tests CredenciaisBanco::Ler, which builds the database settings from defaults, then from the
 * pdv-lumira.conf file, then from PDV_DB_ environment variables, each later source replacing the
 * earlier one. The values read are also checked: Problemas lists what should stop the start, and
 * AvisoPermissoes warns about a file that others can read. A helper writes the file with
 * owner-only permissions unless a test asks for others.
 */
#include "registro/credenciais_banco.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(CredenciaisBanco, DefaultsWithoutFileOrEnvironment) {
    // An empty path and an empty environment leave every value at its default.
    const auto c = CredenciaisBanco::Ler(QString(), QProcessEnvironment());
    EXPECT_EQ(c.Usuario, "root");
    EXPECT_EQ(c.Porta, 3306);
    EXPECT_TRUE(c.SenhaA.isEmpty());
    EXPECT_TRUE(c.SenhaB.isEmpty());
    EXPECT_TRUE(c.ChaveAES.isEmpty());
    EXPECT_EQ(c.IdadeMaximaCopia, 24);
    EXPECT_EQ(c.DiasLoginLocal, 7);
}

TEST(CredenciaisBanco, FileThenEnvironmentOverrides) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("pdv-lumira.conf");
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[Banco]\nUsuario=caixa\nPorta=3307\nSenhaA=1234567ab\nSenhaB=\"cd;12345678\"\n"
            "ChaveAES=4321\nSocket=/tmp/x.sock\n");
    }
    auto c = CredenciaisBanco::Ler(arquivo, QProcessEnvironment());
    EXPECT_EQ(c.Usuario, "caixa");
    EXPECT_EQ(c.Porta, 3307);
    EXPECT_EQ(c.SenhaA, "1234567ab");
    // Double quotes around a value are removed, and the semicolon inside them is kept.
    EXPECT_EQ(c.SenhaB, "cd;12345678");
    EXPECT_EQ(c.ChaveAES, "4321");
    EXPECT_EQ(c.Socket, "/tmp/x.sock");

    QProcessEnvironment ambiente;
    ambiente.insert("PDV_DB_USER", "outro");
    ambiente.insert("PDV_DB_PORT", "3310");
    ambiente.insert("PDV_DB_PASSWORD_A", "7654321zz");
    ambiente.insert("PDV_DB_PASSWORD_B", "");
    ambiente.insert("PDV_DB_AES_KEY", "9999");
    // Each variable that is set wins over the file.
    c = CredenciaisBanco::Ler(arquivo, ambiente);
    EXPECT_EQ(c.Usuario, "outro");
    EXPECT_EQ(c.Porta, 3310);
    EXPECT_EQ(c.SenhaA, "7654321zz");
    EXPECT_EQ(c.SenhaB, "");  // set but empty still overrides
    EXPECT_EQ(c.ChaveAES, "9999");
}

}  // namespace

namespace {

// Owner read and write by default, so the permission warning stays quiet unless a test asks for
// more.
QString escreve(const QTemporaryDir& pasta, const QByteArray& texto,
                QFileDevice::Permissions permissoes = QFileDevice::ReadOwner |
                                                      QFileDevice::WriteOwner) {
    const QString arquivo = pasta.filePath("pdv-lumira.conf");
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(texto);
    f.close();
    f.setPermissions(permissoes);
    return arquivo;
}

TEST(CredenciaisBanco, ValuesAreReadLiterallyCommasAndSemicolonsIncluded) {
    QTemporaryDir pasta;
    // Section and key names match whatever their case, spaces around = and at the end of a value
    // are trimmed, lines starting with ; are comments, and CRLF ends lines.
    const auto c = CredenciaisBanco::Ler(
        escreve(pasta,
                "; comment\r\n[banco]\r\nSenhaA=ab,cd12345\r\nsenhab = x;y;z \r\n"
                "ChaveAES=1234\r\n[CEP]\r\nUrl=http://127.0.0.1:8080/ws\r\n"
                "[Contingencia]\r\nIdadeMaximaCopia=48\r\nDiasLoginLocal=0\r\n"),
        QProcessEnvironment());
    EXPECT_EQ(c.IdadeMaximaCopia, 48);
    EXPECT_EQ(c.DiasLoginLocal, 0);
    // Commas and semicolons inside a value belong to it.
    EXPECT_EQ(c.SenhaA, "ab,cd12345");
    EXPECT_EQ(c.SenhaB, "x;y;z");
    EXPECT_EQ(c.UrlCep, "http://127.0.0.1:8080/ws");
    EXPECT_TRUE(c.Problemas().isEmpty());
    EXPECT_TRUE(c.AvisoPermissoes().isEmpty());
}

TEST(CredenciaisBanco, AKeyThatIsNotFourDigitsOrASocketWithOptionsStopsTheStart) {
    QTemporaryDir pasta;
    // An empty key, three or five digits, letters or an inner space each produce exactly one
    // problem.
    for (const char* chave : {"", "123", "12345", "abcd", "12 4"}) {
        const auto c = CredenciaisBanco::Ler(
            escreve(pasta, QByteArray("[Banco]\nChaveAES=") + chave + "\n"), QProcessEnvironment());
        EXPECT_EQ(c.Problemas().size(), 1) << chave;
    }
    // A socket path followed by ; and options is refused as one problem naming Socket.
    const auto c = CredenciaisBanco::Ler(
        escreve(pasta, "[Banco]\nChaveAES=4321\nSocket=/tmp/a.sock;MYSQL_OPT_RECONNECT=1\n"),
        QProcessEnvironment());
    ASSERT_EQ(c.Problemas().size(), 1);
    EXPECT_TRUE(c.Problemas().first().contains("Socket"));
}

// [Caixa] Numero: this machine's register, 1 to 999; anything else stops the start rather than
// sell on another register's drawer.
TEST(CredenciaisBanco, TheMachinesRegisterNumberIsReadAndCheckedBeforeTheStart) {
    QTemporaryDir pasta;
    const QByteArray banco = "[Banco]\nChaveAES=4321\n";
    // Without a [Caixa] section the number is empty.
    EXPECT_TRUE(
        CredenciaisBanco::Ler(escreve(pasta, banco), QProcessEnvironment()).NumeroCaixa.isEmpty());
    const auto c = CredenciaisBanco::Ler(escreve(pasta, banco + "[Caixa]\nNumero = 3\n"),
                                         QProcessEnvironment());
    EXPECT_EQ(c.NumeroCaixa, "3");
    EXPECT_TRUE(c.Problemas().isEmpty());
    // Zero in any spelling, a number above 999, letters, a sign or an inner space each give one
    // problem naming [Caixa].
    for (const char* numero : {"0", "000", "1000", "abc", "3a", "-2", "1 2"}) {
        const auto errado = CredenciaisBanco::Ler(
            escreve(pasta, banco + "[Caixa]\nNumero=" + numero + "\n"), QProcessEnvironment());
        ASSERT_EQ(errado.Problemas().size(), 1) << numero;
        EXPECT_TRUE(errado.Problemas().first().contains("[Caixa]")) << numero;
    }
}

TEST(CredenciaisBanco, AFileOthersCanReadIsWarnedAbout) {
    QTemporaryDir pasta;
    // ReadOther on the file makes AvisoPermissoes suggest chmod 0640.
    const auto c = CredenciaisBanco::Ler(
        escreve(pasta, "[Banco]\nChaveAES=4321\n",
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther),
        QProcessEnvironment());
    EXPECT_TRUE(c.AvisoPermissoes().contains("chmod 0640")) << c.AvisoPermissoes().toStdString();
}

}  // namespace
