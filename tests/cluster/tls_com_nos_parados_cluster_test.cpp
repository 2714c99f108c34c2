// --tls on a node of a cluster while the other nodes are shut down for maintenance: the node in
// use counts itself alone (wsrep_cluster_size 1), so no node is checked, and the register's
// accounts (which reach every node, as the nodes replicate them) require TLS that the other nodes
// do not serve with the shop's authority when they come back. A register that fails over to them
// is refused there.
#include "no_do_cluster.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "tls_no_no1.h"

#include <signal.h>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QString pastaDoCluster() {
    return QDir(qEnvironmentVariable("PDV_TEST_CLUSTER_DIR")).canonicalPath();
}

// Node `n` shut down as a technician does (SIGTERM: it leaves the cluster cleanly, and the
// others stay the primary component).
void DesligaNo(int n) {
    const QByteArray hash =
        QCryptographicHash::hash(pastaDoCluster().toUtf8(), QCryptographicHash::Sha1).toHex();
    QFile f(QStringLiteral("/var/tmp/pdv-lumira-cluster/%1/no%2/mysqld.pid")
                .arg(QString::fromLatin1(hash.left(16)))
                .arg(n));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t pid = static_cast<pid_t>(f.readAll().trimmed().toLongLong());
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGTERM);
    QElapsedTimer relogio;
    relogio.start();
    while (::kill(pid, 0) == 0 && relogio.elapsed() < 60000) {
        QThread::msleep(200);
    }
}

void LigaNo(int n) {
    QProcess p;
    p.start(QStringLiteral(PDV_SOURCE_DIR "/scripts/cluster"),
            {"inicia-no", pastaDoCluster(), QString::number(n)});
    p.waitForFinished(300000);
    // Back in the cluster only once it has caught up (the tests after this one use it).
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 120000) {
        try {
            Conexao c;
            NoDoCluster::No(n).Configura(c, QString());
            c.Connect();
            Query q(c);
            q.SQL = QStringList{"show status like 'wsrep_local_state_comment'"};
            q.Open();
            if (q.Fields(1).AsString() == QLatin1String("Synced")) {
                return;
            }
        } catch (const ErroBanco&) {
        }
        QThread::msleep(500);
    }
}

class NosParados : public testing::Test {
protected:
    void TearDown() override {
        LigaNo(2);
        LigaNo(3);
    }
};

TEST_F(NosParados, TlsWhileTwoNodesAreDownRequiresNothingOfTheAccounts) {
    DesligaNo(2);
    DesligaNo(3);
    // The test cluster's node 1 serves the cluster's own authority, not the new one of the shop
    // (its "restart" is a no-op here), so the run's closing check may fail: what matters is what
    // the accounts require once the run is over.
    const RodadaTlsNoNo1 rodada = RodaTlsNoNo1(QStringLiteral("parados"));
    EXPECT_EQ(rodada.exigenciasDaConta, "127.0.0.1:")
        << "an account requiring TLS that two nodes lack; the tool said:\n"
        << rodada.saida.toStdString();
}

}  // namespace
