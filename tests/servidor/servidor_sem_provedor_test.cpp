// A shop with one MariaDB server whose settings turn the cluster's replication on (wsrep_on=ON,
// as the package's galera.cnf reads once uncommented) without a provider: the server runs alone,
// takes every statement, and reports wsrep_ready OFF, since it belongs to no cluster. The register
// must take it for what it is, a server alone.
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

class ServidorComWsrepSemProvedor {
public:
    ServidorComWsrepSemProvedor() {
        // The server runs as the mysql user, in a folder of its own.
        QProcess::execute(QStringLiteral("chown"), {"mysql", pasta_.path()});
        QProcess instala;
        instala.start(QStringLiteral("mariadb-install-db"),
                      {"--no-defaults", "--user=mysql", "--datadir=" + dados(),
                       "--auth-root-authentication-method=normal"});
        if (!instala.waitForFinished(120000) || instala.exitCode() != 0) {
            throw std::runtime_error("mariadb-install-db failed: " +
                                     instala.readAllStandardError().toStdString());
        }
        qint64 pid = 0;
        QProcess::startDetached(
            QStringLiteral("mariadbd"),
            {"--no-defaults", "--user=mysql", "--datadir=" + dados(), "--socket=" + Socket(),
             "--skip-networking", "--pid-file=" + pasta_.filePath("p.pid"),
             "--log-error=" + pasta_.filePath("erro.log"), "--wsrep_on=ON", "--wsrep_provider=none",
             "--binlog_format=ROW"},
            QString(), &pid);
        pid_ = pid;
        QElapsedTimer relogio;
        relogio.start();
        while (!QFile::exists(Socket()) && relogio.elapsed() < 30000) {
            QThread::msleep(100);
        }
        QThread::msleep(500);
    }
    ~ServidorComWsrepSemProvedor() {
        if (pid_ > 0) {
            ::kill(static_cast<pid_t>(pid_), SIGTERM);
            QElapsedTimer relogio;
            relogio.start();
            while (::kill(static_cast<pid_t>(pid_), 0) == 0 && relogio.elapsed() < 30000) {
                QThread::msleep(100);
            }
        }
    }
    QString Socket() const { return pasta_.filePath(QStringLiteral("s.sock")); }

private:
    QString dados() const { return pasta_.filePath(QStringLiteral("data")); }
    QTemporaryDir pasta_;
    qint64 pid_ = 0;
};

TEST(ServidorSemProvedor, AServerAloneWithWsrepOnAndNoProviderTakesTheRegister) {
    ServidorComWsrepSemProvedor servidor;
    {
        Conexao root;
        root.Server = QStringLiteral("localhost");
        root.Socket = servidor.Socket();
        root.Database = QStringLiteral("mysql");
        root.TempoLimiteConexaoSegundos = 5;
        std::string falha;
        try {
            root.Connect();
        } catch (const ErroBanco& e) {
            falha = std::to_string(e.Codigo()) + " " + e.Mensagem().toStdString();
        }
        ASSERT_EQ(falha, "") << "the register refuses a server alone that takes every statement";
        EXPECT_FALSE(root.NoCluster());
        Query q(root);
        q.SQL = QStringList{"select 1+1 dois"};
        q.Open();
        EXPECT_EQ(q.FieldByName("dois").AsInteger(), 2);
    }
}

}  // namespace
