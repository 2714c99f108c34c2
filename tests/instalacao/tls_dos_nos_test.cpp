// Another node's certificate made where the shop's authority is (--tls-no), carried to that node
// and put on its MariaDB (--tls-instala), against folders of the test's own in place of the
// server's.
#include "instalacao/tls_dos_nos.h"
#include "instalacao/erro_instalacao.h"
#include "instalacao/tls_do_servidor.h"
#include "support/autoridade_teste.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the permission bits of the path, special bits included; the stat result is not checked,
// so a path that does not exist reads as 0 from the zeroed struct.
mode_t modo(const QString& caminho) {
    struct stat dados {};
    ::stat(QFile::encodeName(caminho).constData(), &dados);
    return dados.st_mode & 07777;
}

// Gives an empty string when the file cannot be opened, and the whole content as UTF-8 otherwise.
QString ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class TlsDosNosTest : public testing::Test {
protected:
    // Makes the shop's authority and a server certificate under config/tls, then points the
    // MariaDB settings, key and user variables at this test's own folders; the restart command is
    // the shell's true, which succeeds without restarting anything.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(config.filePath("tls")));
        ASSERT_TRUE(CriaAutoridadeEServidor(config.filePath("tls"), QStringLiteral("127.0.0.1")));
        ASSERT_TRUE(QDir().mkpath(servidor.filePath("conf.d")));
        qputenv("PDV_MARIADB_CONF_DIR", servidor.filePath("conf.d").toUtf8());
        qputenv("PDV_MARIADB_TLS_DIR", servidor.filePath("pdv-lumira").toUtf8());
        // The effective user owns every file the test makes, so installing under this user needs
        // no other account.
        qputenv("PDV_MARIADB_USUARIO", ::getpwuid(::geteuid())->pw_name);
        qputenv("PDV_REINICIA_MARIADB", "true");
    }
    // Unsets the same four variables SetUp set, so no later test inherits this fixture's folders.
    void TearDown() override {
        for (const char* nome : {"PDV_MARIADB_CONF_DIR", "PDV_MARIADB_TLS_DIR",
                                 "PDV_MARIADB_USUARIO", "PDV_REINICIA_MARIADB"}) {
            qunsetenv(nome);
        }
    }
    QString certificadoEm(const QString& pasta) {
        return TlsDoServidor::Roda(
                   QStringLiteral("openssl"),
                   {"x509", "-in", pasta + "/servidor.pem", "-noout", "-ext", "subjectAltName"})
            .texto;
    }
    QTemporaryDir config;    // the node with the shop's authority
    QTemporaryDir servidor;  // the other node's MariaDB folders
};

TEST_F(TlsDosNosTest, TheNodesCertificateIsMadeByTheShopsAuthorityAndPutOnItsServer) {
    const QString pasta =
        TlsDosNos::PreparaParaNo(config.path(), QStringLiteral("no2.loja, 192.168.0.12"));
    EXPECT_EQ(pasta, config.filePath("tls/nos/no2.loja"));
    EXPECT_EQ(modo(pasta), 0700u);
    EXPECT_EQ(modo(pasta + "/servidor.key"), 0600u);
    const QString nomes = certificadoEm(pasta);
    EXPECT_TRUE(nomes.contains("DNS:no2.loja")) << nomes.toStdString();
    EXPECT_TRUE(nomes.contains("IP Address:192.168.0.12")) << nomes.toStdString();
    EXPECT_EQ(ler(pasta + "/ca.pem"), ler(config.filePath("tls/ca.pem")));

    // Copies the node's files into the TLS folder named by the variable and writes the settings
    // file into the conf.d folder; the returned lines report each step.
    const QStringList feito = TlsDosNos::InstalaNesteNo(pasta, true);
    const QString tls = servidor.filePath("pdv-lumira");
    for (const char* arquivo : {"ca.pem", "servidor.pem", "servidor.key"}) {
        EXPECT_EQ(ler(tls + "/" + arquivo), ler(pasta + "/" + arquivo)) << arquivo;
    }
    EXPECT_EQ(modo(tls + "/servidor.key"), 0640u);
    EXPECT_EQ(ler(servidor.filePath("conf.d/60-pdv-lumira-tls.cnf")),
              QStringLiteral("# Escrito por pdv-lumira-banco --tls: a ligação dos caixas cifrada.\n"
                             "[mariadbd]\nssl-ca=%1/ca.pem\nssl-cert=%1/servidor.pem\n"
                             "ssl-key=%1/servidor.key\n")
                  .arg(tls));
    // The report must show the restart step ran, here the true command.
    EXPECT_TRUE(feito.join("\n").contains("reiniciado")) << feito.join("\n").toStdString();
}

// What reaches the node's server is only what the shop's authority made, whole.
TEST_F(TlsDosNosTest, AFolderThatIsNotTheAuthoritysIsRefusedWithNothingChanged) {
    const QString pasta = TlsDosNos::PreparaParaNo(config.path(), QStringLiteral("no3"));
    QTemporaryDir outra;
    ASSERT_TRUE(CriaAutoridadeEServidor(outra.path(), QStringLiteral("127.0.0.1")));
    struct Caso {
        const char* nome;
        const char* deOutra;  // the file replaced by the other authority's
    } casos[] = {{"certificado de outra autoridade", "servidor.pem"},
                 {"chave de outro certificado", "servidor.key"}};
    for (const Caso& caso : casos) {
        // A fresh copy for each case, so the first case's files never reach the second.
        QTemporaryDir copia;
        for (const char* arquivo : {"ca.pem", "servidor.pem", "servidor.key"}) {
            // Every file comes from the prepared folder except the one named by deOutra; in the
            // second case servidor.key is the other authority's, so it no longer matches
            // servidor.pem.
            ASSERT_TRUE(
                QFile::copy((QString::fromLatin1(arquivo) == caso.deOutra ? outra.path() : pasta) +
                                "/" + arquivo,
                            copia.filePath(arquivo)));
        }
        EXPECT_THROW(TlsDosNos::InstalaNesteNo(copia.path(), true), ErroInstalacao) << caso.nome;
        // A refused install must not have written the settings file.
        EXPECT_FALSE(QFileInfo::exists(servidor.filePath("conf.d/60-pdv-lumira-tls.cnf")))
            << caso.nome;
    }
    // A name holding a semicolon and spaces is refused before anything is made.
    EXPECT_THROW(TlsDosNos::PreparaParaNo(config.path(), QStringLiteral("no4;rm -rf /")),
                 ErroInstalacao);
    QTemporaryDir semAutoridade;
    // A folder with no authority in it cannot make a node's certificate.
    EXPECT_THROW(TlsDosNos::PreparaParaNo(semAutoridade.path(), QStringLiteral("no4")),
                 ErroInstalacao);
}

}  // namespace
