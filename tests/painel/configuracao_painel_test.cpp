// Where the dashboard listens, from the register's files: HTTPS on every address with the shop's
// certificate, else this machine alone; without its account it does not start.
#include "painel/configuracao_painel.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void escreve(const QString& caminho, const QByteArray& texto) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

TEST(ConfiguracaoPainel, TlsOpensTheShopsNetworkAndWithoutItOnlyThisMachine) {
    struct Caso {
        const char* painel;  // the [Painel] section's lines besides the account
        bool tls;
        const char* endereco;
        int porta;
        bool aviso;
    } casos[] = {
        {"", true, "0.0.0.0", 8443, false},
        {"Porta=9443\nEndereco=192.168.0.10\n", true, "192.168.0.10", 9443, false},
        {"", false, "127.0.0.1", 8080, false},
        {"Endereco=192.168.0.10\n", false, "127.0.0.1", 8080, true},
        {"Porta=99999\n", false, "127.0.0.1", 8080, false},
    };
    for (const Caso& c : casos) {
        QTemporaryDir pasta;
        escreve(pasta.filePath("sys.txt"), "127.0.0.1\n");
        escreve(pasta.filePath("banco.txt"), "loja\n");
        escreve(
            pasta.filePath("pdv-lumira.conf"),
            QByteArray("[Banco]\nUsuario=pdvlumira\n[Painel]\nUsuario=pdvpainel\nSenha=s3nh@\n") +
                c.painel);
        if (c.tls) {
            QDir(pasta.path()).mkpath("tls");
            escreve(pasta.filePath("tls/servidor.pem"), "certificado");
            escreve(pasta.filePath("tls/servidor.key"), "chave");
        }
        const ConfiguracaoPainel config = ConfiguracaoPainel::Le(pasta.path());
        EXPECT_EQ(config.tls, c.tls) << c.painel;
        const QString endereco = config.endereco == QHostAddress(QHostAddress::Any)
                                     ? "0.0.0.0"
                                     : config.endereco.toString();
        EXPECT_EQ(endereco, c.endereco) << c.painel;
        EXPECT_EQ(config.porta, c.porta) << c.painel;
        EXPECT_EQ(!config.aviso.isEmpty(), c.aviso) << c.painel;
        EXPECT_EQ(config.credenciais.Painel.Usuario, "pdvpainel");
        EXPECT_EQ(config.Endereco("loja").startsWith(c.tls ? "https://loja:" : "http://127.0.0.1:"),
                  true);
    }
}

TEST(ConfiguracaoPainel, WithoutItsAccountOrItsKeyItSaysWhatToDo) {
    QTemporaryDir pasta;
    escreve(pasta.filePath("sys.txt"), "localhost\n");
    escreve(pasta.filePath("banco.txt"), "loja\n");
    escreve(pasta.filePath("pdv-lumira.conf"), "[Banco]\nUsuario=pdvlumira\n");
    try {
        ConfiguracaoPainel::Le(pasta.path());
        ADD_FAILURE() << "started without its account";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("pdv-lumira-banco --painel")) << e.what();
    }
    escreve(pasta.filePath("pdv-lumira.conf"), "[Painel]\nUsuario=pdvpainel\nSenha=x\n");
    QDir(pasta.path()).mkpath("tls");
    escreve(pasta.filePath("tls/servidor.pem"), "certificado");
    // The shop has TLS but the key cannot be read: no falling back to plain HTTP.
    EXPECT_THROW(ConfiguracaoPainel::Le(pasta.path()), std::runtime_error);
}

// As a service it cannot read pdv-lumira.conf: its account and the certificate's key come from
// the credentials systemd hands over.
TEST(ConfiguracaoPainel, AsAServiceItReadsTheCredentialsSystemdHandsOver) {
    QTemporaryDir pasta, credenciais;
    escreve(pasta.filePath("sys.txt"), "127.0.0.1\n");
    escreve(pasta.filePath("banco.txt"), "loja\n");
    escreve(pasta.filePath("pdv-lumira.conf"), "[Banco]\nSenhaA=do-caixa\n");
    QFile(pasta.filePath("pdv-lumira.conf")).setPermissions(QFileDevice::Permissions());
    QDir(pasta.path()).mkpath("tls");
    escreve(pasta.filePath("tls/servidor.pem"), "certificado");
    escreve(credenciais.filePath("painel.conf"),
            "[Banco]\nChaveAES=1234\nCA=/etc/pdv-lumira/tls/ca.pem\n[Painel]\nPorta=9443\n"
            "Usuario=pdvpainel\nSenha=s3nh@\n");
    escreve(credenciais.filePath("servidor.key"), "chave");
    escreve(credenciais.filePath("servidor.pem"), "certificado");
    qputenv("CREDENTIALS_DIRECTORY", credenciais.path().toUtf8());
    const ConfiguracaoPainel config = ConfiguracaoPainel::Le(pasta.path());
    qunsetenv("CREDENTIALS_DIRECTORY");
    EXPECT_EQ(config.credenciais.Painel.Usuario, "pdvpainel");
    EXPECT_EQ(config.credenciais.ChaveAES, "1234");
    EXPECT_EQ(config.credenciais.CA, "/etc/pdv-lumira/tls/ca.pem");
    EXPECT_TRUE(config.credenciais.SenhaA.isEmpty());
    EXPECT_TRUE(config.tls);
    EXPECT_EQ(config.porta, 9443);
    EXPECT_EQ(config.chavePrivada, credenciais.filePath("servidor.key"));
    EXPECT_EQ(config.certificado, credenciais.filePath("servidor.pem"));
}

// The dashboard faces the shop's Wi-Fi: its unit must not run it as root. As root it could read
// every file of /etc/pdv-lumira (the register's read-write account in SenhaA, the shop
// authority's ca.key) when it needs only its own [Painel] account and the server's key, which
// systemd can hand over (LoadCredential) to an account of its own.
TEST(UnidadeDoPainel, TheServiceRunsUnderAnAccountOfItsOwn) {
    QFile f(QStringLiteral(PDV_SOURCE_DIR "/packaging/pdv-lumira-painel.service"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString usuario;
    bool dinamico = false;
    for (const QByteArray& linha : f.readAll().split('\n')) {
        const QByteArray l = linha.trimmed();
        if (l.startsWith("User=")) {
            usuario = QString::fromLatin1(l.mid(5));
        } else if (l == "DynamicUser=yes" || l == "DynamicUser=true") {
            dinamico = true;
        }
    }
    EXPECT_TRUE(dinamico || (!usuario.isEmpty() && usuario != "root" && usuario != "0"))
        << "the unit names no User= nor DynamicUser=yes: pdv-lumira-painel runs as root";
}

}  // namespace
