// The check pdv-lumira-banco --tls makes before the register's accounts require TLS on a
// cluster: every node answers with TLS that the shop's authority checks, for the name the
// registers reach it by.
#include "instalacao/tls_dos_nos.h"
#include "no_do_cluster.h"
#include "support/autoridade_teste.h"
#include "tls_no_no1.h"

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
    const RodadaTlsNoNo1 rodada = RodaTlsNoNo1(QStringLiteral("no"));
    EXPECT_FALSE(rodada.parou) << rodada.saida.toStdString();
    EXPECT_TRUE(rodada.saida.contains("Cluster de 3 nós: as contas do caixa ainda não exigem TLS"))
        << rodada.saida.toStdString();
    EXPECT_TRUE(rodada.configurouOMariadb);
    EXPECT_EQ(rodada.exigenciasDaConta, "127.0.0.1:")
        << "an account requiring TLS that two nodes lack";
    EXPECT_EQ(rodada.ca, "");
}
