// The check pdv-lumira-banco --tls makes before the register's accounts require TLS on a
// cluster: every node answers with TLS that the shop's authority checks, for the name the
// registers reach it by.
#include "instalacao/roda_preparo.h"
#include "instalacao/tls_dos_nos.h"
#include "no_do_cluster.h"
#include "registro/credenciais_banco.h"
#include "servidor/conexao.h"
#include "servidor/query.h"
#include "support/autoridade_teste.h"

#include <pwd.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString autoridadeDoCluster() {
    return qEnvironmentVariable("PDV_TEST_CLUSTER_DIR") + QStringLiteral("/ca.pem");
}

TEST(TlsDosNosNoCluster, EveryNodeServingTheShopsTlsPassesAndAnotherAuthorityFailsEach) {
    const QStringList nos = NoDoCluster::Enderecos();
    EXPECT_EQ(TlsDosNos::SemTls(nos, 3306, autoridadeDoCluster()), QStringList());

    QTemporaryDir outra;
    ASSERT_TRUE(CriaAutoridadeEServidor(outra.path(), QStringLiteral("127.0.0.1")));
    const QStringList sem = TlsDosNos::SemTls(nos, 3306, outra.filePath("ca.pem"));
    ASSERT_EQ(sem.size(), 3) << sem.join("; ").toStdString();
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(sem[n].startsWith(nos[n])) << sem[n].toStdString();
    }
    // A node the certificate does not name as the registers call it, and one that is not there.
    const QString porta = nos.first().section(u':', 1);
    const QStringList errados =
        TlsDosNos::SemTls({QStringLiteral("127.0.0.2:") + porta, QStringLiteral("127.0.0.1:1")},
                          3306, autoridadeDoCluster());
    EXPECT_EQ(errados.size(), 2) << errados.join("; ").toStdString();
}

}  // namespace

// --tls on a node of a cluster whose other nodes do not serve the shop's new authority yet: this
// node's server gets its files, the register's accounts (which reach every node) do not require
// TLS, CA= is not written, and the technician reads what to do on each node.
TEST(TlsDosNosNoCluster, TlsOnOneNodeRequiresNothingWhileTheOthersLackIt) {
    const ServidorTeste& no1 = NoDoCluster::No(1);
    QTemporaryDir pasta, confMariadb, tlsMariadb;
    const QString banco = QStringLiteral("tls_no_%1").arg(QCoreApplication::applicationPid());
    const QString conta = QStringLiteral("pdvtls%1").arg(QCoreApplication::applicationPid());
    {
        QFile conf(pasta.filePath("pdv-lumira.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("[Banco]\nUsuario=root\nPorta=%1\n").arg(no1.porta).toUtf8());
        QFile sys(pasta.filePath("sys.txt"));
        ASSERT_TRUE(sys.open(QIODevice::WriteOnly));
        sys.write(NoDoCluster::Enderecos().join(u'\n').toUtf8() + '\n');
    }
    qputenv("PDV_ADMIN_SENHA", no1.senhaRoot.toUtf8());
    qputenv("PDV_MARIADB_CONF_DIR", confMariadb.path().toUtf8());
    qputenv("PDV_MARIADB_TLS_DIR", (tlsMariadb.path() + "/pdv-lumira").toUtf8());
    qputenv("PDV_MARIADB_USUARIO", ::getpwuid(::geteuid())->pw_name);
    qputenv("PDV_REINICIA_MARIADB", "true");
    QString saida;
    EXPECT_NO_THROW(
        RodaPreparo({"--servidor", "127.0.0.1", "--porta", QString::number(no1.porta), "--banco",
                     banco, "--conta", conta, "--loja", "Loja de teste", "--operador", "GERENTE",
                     "--origem", "127.0.0.1", "--tls", "--reiniciar"},
                    pasta.path(), saida));
    for (const char* nome : {"PDV_ADMIN_SENHA", "PDV_MARIADB_CONF_DIR", "PDV_MARIADB_TLS_DIR",
                             "PDV_MARIADB_USUARIO", "PDV_REINICIA_MARIADB"}) {
        qunsetenv(nome);
    }
    EXPECT_TRUE(saida.contains("Cluster de 3 nós: as contas do caixa ainda não exigem TLS"))
        << saida.toStdString();
    EXPECT_TRUE(QFileInfo::exists(confMariadb.filePath("60-pdv-lumira-tls.cnf")));
    Conexao root;
    no1.Configura(root, QString());
    root.Connect();
    Query q(root);
    q.SQL =
        QStringList{"select group_concat(host, ':', ssl_type) from mysql.user where user = :conta"};
    q.ParamByName("conta", conta);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "127.0.0.1:")
        << "an account requiring TLS that two nodes lack";
    EXPECT_EQ(CredenciaisBanco::Ler(pasta.filePath("pdv-lumira.conf"), QProcessEnvironment()).CA,
              "");
    root.ExecutaTexto("drop database if exists " + banco);
    root.ExecutaTexto("drop user if exists " + conta + "@'127.0.0.1'");
}
