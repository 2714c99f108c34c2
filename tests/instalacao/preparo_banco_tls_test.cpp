// pdv-lumira-banco against a server of its own that speaks TLS: the register's login checked the
// way the register goes (never through the local socket, which has no TLS), and --tls run again
// after the server's address changed.
#include "instalacao/erro_instalacao.h"
#include "instalacao/preparo_banco.h"
#include "registro/credenciais_banco.h"
#include "roda_preparo.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "support/autoridade_teste.h"
#include "support/banco_teste.h"
#include "support/servidor_proprio.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

class PreparoBancoTlsTest : public testing::Test {
protected:
    // A server whose certificate the shop's authority (in `autoridade`) made out to `nomes`.
    void inicia(const QString& nomes) {
        ASSERT_TRUE(CriaAutoridadeEServidor(autoridade.path(), QStringLiteral("127.0.0.1")));
        if (!nomes.isEmpty()) {
            ASSERT_TRUE(CriaServidorDaAutoridade(autoridade.path(), autoridade.path(), nomes));
        }
        servidor = std::make_unique<ServidorProprio>(autoridade.path());
        servidor->Dados().Configura(root, QString());
        root.Connect();
        qputenv("PDV_ADMIN_SENHA", servidor->Dados().senhaRoot.toUtf8());
        escreveConf(QStringLiteral("[Banco]\nUsuario=root\nCA=%1\nSocket=%2\nPorta=%3\n")
                        .arg(autoridade.filePath("ca.pem"), servidor->Dados().socket)
                        .arg(servidor->Porta()));
    }
    void TearDown() override {
        for (const char* nome : {"PDV_ADMIN_SENHA", "PDV_MARIADB_CONF_DIR", "PDV_MARIADB_TLS_DIR",
                                 "PDV_MARIADB_USUARIO", "PDV_REINICIA_MARIADB"}) {
            qunsetenv(nome);
        }
    }
    void escreveConf(const QString& texto) {
        QFile conf(pasta.filePath("pdv-lumira.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write(texto.toUtf8());
    }
    void roda(QStringList opcoes) {
        opcoes << "--porta" << QString::number(servidor->Porta()) << "--banco"
               << "loja"
               << "--loja"
               << "Loja de teste"
               << "--operador"
               << "GERENTE";
        RodaPreparo(opcoes, pasta.path(), ultimaSaida);
    }
    QString v(const QString& sql) {
        Query q(root);
        q.SQL = QStringList{sql};
        q.Open();
        return q.Fields(0).AsString();
    }
    QString senhasNoServidor() {
        return v(
            "select group_concat(host, ' ', authentication_string, ' ', ssl_type order by "
            "host) from mysql.user where user = 'pdvlumira'");
    }
    CredenciaisBanco conf() {
        return CredenciaisBanco::Ler(pasta.filePath("pdv-lumira.conf"), QProcessEnvironment());
    }
    // `conta` logs in over TCP with the shop's authority `ca`, the name 127.0.0.1 checked.
    void entraComTls(const QString& conta, const QString& senha, const QString& ca) {
        Conexao c;
        c.Server = QStringLiteral("127.0.0.1");
        c.Port = servidor->Porta();
        c.Username = conta;
        c.Password = senha;
        c.CA = ca;
        c.Connect();
        EXPECT_FALSE(c.Cifra().isEmpty());
    }

    QTemporaryDir autoridade, pasta;
    std::unique_ptr<ServidorProprio> servidor;
    Conexao root;
    QString ultimaSaida;
};

// A TLS shop on one machine, its register's accounts requiring TLS ('localhost' too): a run with
// --servidor localhost (the administrator through the socket) checks the register's password by
// TCP with the shop's authority, as the register goes, and keeps it; sys.txt keeps the address
// the register reaches with TLS.
TEST_F(PreparoBancoTlsTest, ARunThroughTheSocketKeepsTheWorkingPasswordOfATlsShop) {
    inicia(QString());
    roda({"--servidor", "127.0.0.1", "--origem", "127.0.0.1"});
    const QString senha = conf().SenhaA;
    ASSERT_FALSE(senha.isEmpty());
    root.ExecutaTexto(
        QStringLiteral("create user 'pdvlumira'@'localhost' identified by '%1'").arg(senha));
    for (const char* host : {"localhost", "127.0.0.1"}) {
        root.ExecutaTexto(QStringLiteral("alter user 'pdvlumira'@'%1' require ssl").arg(host));
    }
    const QString noServidor = senhasNoServidor();

    roda({"--servidor", "localhost"});
    EXPECT_EQ(conf().SenhaA, senha);
    EXPECT_EQ(senhasNoServidor(), noServidor) << ultimaSaida.toStdString();
    QFile sys(pasta.filePath("sys.txt"));
    ASSERT_TRUE(sys.open(QIODevice::ReadOnly));
    EXPECT_EQ(sys.readAll().toStdString(), "127.0.0.1\n")
        << "the register would go through the socket, without TLS";
    EXPECT_NO_THROW(entraComTls("pdvlumira", senha, autoridade.filePath("ca.pem")));
}

// The server's address changed: the certificate it serves was made for the old one. --tls run
// again, with sys.txt already naming the new address, checks the server by the shop's authority
// alone until it has made the certificate for the new names and the server serves it; then the
// register's login is checked with the name, as the register goes.
TEST_F(PreparoBancoTlsTest, TlsAgainMakesTheCertificateForTheNewAddress) {
    inicia(QStringLiteral("DNS:servidor-antigo.loja.lan,IP:192.0.2.7"));
    root.ExecutaTexto("create user 'tecnico'@'127.0.0.1' identified by 't3cnico'");
    root.ExecutaTexto("grant all on *.* to 'tecnico'@'127.0.0.1' with grant option");
    qputenv("PDV_ADMIN_SENHA", "t3cnico");
    // The server's settings folder as --tls left it: the shop's authority, CA= naming it.
    const QString tls = pasta.filePath("tls");
    QDir().mkpath(tls);
    for (const char* arquivo : {"ca.pem", "ca.key"}) {
        ASSERT_TRUE(QFile::copy(autoridade.filePath(arquivo), tls + "/" + arquivo));
    }
    escreveConf(QStringLiteral("[Banco]\nUsuario=root\nCA=%1/ca.pem\nPorta=%2\n")
                    .arg(tls)
                    .arg(servidor->Porta()));
    // The files the private server serves, and its account; a restart is its FLUSH SSL.
    QFile dados(servidor->Dados().pasta + "/dados");
    const QString doServidor =
        (dados.open(QIODevice::ReadOnly) ? QString::fromUtf8(dados.readLine()).trimmed()
                                         : servidor->Dados().pasta) +
        "/tls";
    struct stat chave {};
    ASSERT_EQ(::stat(QFile::encodeName(doServidor + "/servidor.key").constData(), &chave), 0);
    QTemporaryDir confMariadb;
    qputenv("PDV_MARIADB_CONF_DIR", confMariadb.path().toUtf8());
    qputenv("PDV_MARIADB_TLS_DIR", doServidor.toUtf8());
    qputenv("PDV_MARIADB_USUARIO", ::getpwuid(chave.st_uid)->pw_name);
    qputenv("PDV_REINICIA_MARIADB",
            ("mariadb --defaults-file=" + servidor->Dados().pasta + "/cliente.cnf -e \"FLUSH SSL\"")
                .toUtf8());

    roda({"--servidor", "127.0.0.1", "--admin", "tecnico", "--origem", "127.0.0.1", "--tls",
          "--reiniciar"});
    EXPECT_TRUE(ultimaSaida.contains("Certificado do servidor: criado para"))
        << ultimaSaida.toStdString();
    EXPECT_TRUE(ultimaSaida.contains("MariaDB: reiniciado, com TLS.")) << ultimaSaida.toStdString();
    EXPECT_TRUE(ultimaSaida.contains("com TLS e o certificado verificado para 127.0.0.1"))
        << ultimaSaida.toStdString();
    EXPECT_NO_THROW(entraComTls("tecnico", "t3cnico", tls + "/ca.pem"));
}

}  // namespace
