/*
 * Injects faults into a running load until the given time is over. At random moments it picks one
 * server or node and rolls 0 to 99: below 80 it kills one client connection, 80 to 91 it stops and
 * restarts the server (or kills and restarts the cluster node), and 92 to 99 it freezes the mysqld
 * process with SIGSTOP. Restarts go through the source tree's db and cluster scripts, while kills
 * and sync checks use a short admin connection. Each fault that took effect is counted under a
 * label, and RelataFalhas prints the counts.
 */
#include "falhas_carga.h"

#include "bench_comum.h"
#include "servidor/query.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <thread>

namespace {

// Waits up to 300 s for the script. A nonzero exit code is reported on stderr with the script's
// error output, but the caller is not told.
void roda(const QString& script, const QStringList& argumentos) {
    QProcess p;
    p.start(QStringLiteral(PDV_SOURCE_DIR) + "/scripts/" + script, argumentos);
    p.waitForFinished(300000);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "scripts/%s %s: %s\n", qUtf8Printable(script),
                     qUtf8Printable(argumentos.join(' ')), p.readAllStandardError().constData());
    }
}

// The pid of a server or node: its pid file in the folder of its own files.
pid_t pidDe(const QString& pasta) {
    // The data folder comes from a "dados" file naming it, else from the folder the mysqld.sock
    // symlink points into, else it is the folder itself.
    QString dados = pasta;
    if (QFile::exists(pasta + "/dados")) {
        dados = LeArquivoBench(pasta + "/dados");
    } else if (QFileInfo(pasta + "/mysqld.sock").isSymLink()) {
        dados = QFileInfo(QFileInfo(pasta + "/mysqld.sock").symLinkTarget()).absolutePath();
    }
    return static_cast<pid_t>(LeArquivoBench(dados + "/mysqld.pid").toLongLong());
}

// Cluster nodes are reached over TCP at the port in their "port" file, and a lone server through
// its Unix socket. The 5 s limit bounds the stall when the server is frozen or down.
void conectaAdmin(Conexao& c, const QString& pasta, bool cluster) {
    c.Password = LeArquivoBench(pasta + "/senha");
    c.TempoLimiteConexaoSegundos = 5;
    if (cluster) {
        c.Server = "127.0.0.1";
        c.Port = LeArquivoBench(pasta + "/port").toInt();
    } else {
        c.Server = "localhost";
        c.Socket = pasta + "/mysqld.sock";
    }
    c.Connect();
}

// One register's connection ended by the server.
bool mataUmaConexao(const QString& pasta, bool cluster, std::mt19937& sorte) {
    try {
        Conexao c;
        conectaAdmin(c, pasta, cluster);
        Query q(c);
        // Only sessions on database 'carga' are candidates, leaving out this admin connection and
        // daemon threads.
        q.SQL = QStringList{
            "select id from information_schema.processlist where db='carga' and "
            "id <> connection_id() and command <> 'Daemon'"};
        q.Open();
        if (q.IsEmpty()) {
            return false;
        }
        // The modulo picks a row index within the result, for example 0, 1 or 2 when three
        // sessions are open.
        const int escolhida = static_cast<int>(sorte() % static_cast<unsigned>(q.RecordCount()));
        Query mata(c);
        mata.SQL = QStringList{"kill connection " + q.CampoDaLinha(escolhida, "id").AsString()};
        mata.ExecSQL();
        return true;
    } catch (const std::exception&) {
        return false;  // the server is away itself
    }
}

// Whether a node of the cluster is a synced member of a primary component of `nos` nodes: a
// node back from a restart says "Synced" a moment before the others count it in their view.
bool sincronizado(const QString& pasta, int nos) {
    try {
        Conexao c;
        conectaAdmin(c, pasta, true);
        Query q(c);
        // Each sum adds 1 when its status variable matches, so the node counts as ready only when
        // all three hold and ok is 3.
        q.SQL = QStringList{
            "select sum(variable_name = 'wsrep_local_state_comment' and variable_value = "
            "'Synced') + sum(variable_name = 'wsrep_cluster_status' and variable_value = "
            "'Primary') + sum(variable_name = 'wsrep_cluster_size' and variable_value = :nos) ok",
            " from information_schema.global_status"};
        q.ParamByName("nos", QString::number(nos));
        q.Open();
        return q.FieldByName("ok").AsInteger() == 3;
    } catch (const std::exception&) {
        return false;
    }
}

// Waits (up to `segundos`) until every node is synced: a fault never takes a second node while
// one is still away or rejoining, which would leave the cluster without a primary component and
// the registers with nothing to do but wait.
bool esperaOCluster(const QStringList& pastas, int segundos) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    while (std::chrono::steady_clock::now() < limite) {
        // The number of folders is the cluster size every node must report.
        const int nos = static_cast<int>(pastas.size());
        if (std::all_of(pastas.cbegin(), pastas.cend(),
                        [nos](const QString& pasta) { return sincronizado(pasta, nos); })) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return false;
}

}  // namespace

int ContagemDeFalhas::total() const {
    int n = 0;
    for (int v : porTipo) {
        n += v;
    }
    return n;
}

ContagemDeFalhas InjetaFalhas(const QStringList& pastas, int segundos) {
    const bool cluster = pastas.size() > 1;
    // The fixed seed makes the random choices repeat from run to run.
    std::mt19937 sorte(4321);
    ContagemDeFalhas contagem;
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    auto espera = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    while (std::chrono::steady_clock::now() < fim) {
        // The pause between faults is 200 to 1499 ms.
        espera(200 + static_cast<int>(sorte() % 1300));
        const int no = static_cast<int>(sorte() % static_cast<unsigned>(pastas.size()));
        const QString& pasta = pastas[no];
        const unsigned dado = sorte() % 100;
        // On a cluster, a restart or freeze first waits for every node. If the cluster is not
        // whole within 180 s, the round is skipped, and only connection kills can still happen.
        if (cluster && dado >= 80 && !esperaOCluster(pastas, 180)) {
            std::fprintf(stderr, "o cluster não voltou inteiro em 180 s: só conexões encerradas\n");
            continue;
        }
        if (dado < 80) {
            if (mataUmaConexao(pasta, cluster, sorte)) {
                // A fault is counted only when a kill was issued. No candidate session or an
                // unreachable server counts nothing.
                ++contagem.porTipo["conexão encerrada pelo servidor (KILL CONNECTION)"];
            }
        } else if (dado < 92) {
            if (cluster) {
                // The script takes the cluster's folder, which is the parent of the node folder,
                // and the 1-based node number.
                const QString dir = QFileInfo(pasta).absolutePath();
                const QString n = QString::number(no + 1);
                roda("cluster", {"mata-no", dir, n});
                // The node stays down for 1 to 4.999 s.
                espera(1000 + static_cast<int>(sorte() % 4000));
                roda("cluster", {"inicia-no", dir, n});
                ++contagem.porTipo["nó do cluster morto e trazido de volta"];
            } else {
                roda("db", {"stop", pasta});
                // The server stays stopped for 200 to 2199 ms.
                espera(200 + static_cast<int>(sorte() % 2000));
                roda("db", {"start", pasta});
                ++contagem.porTipo["servidor parado e reiniciado"];
            }
        } else {
            const pid_t pid = pidDe(pasta);
            // The freeze happens only when a pid was read and SIGSTOP was delivered. It lasts 5 to
            // 19.999 s before SIGCONT resumes the process.
            if (pid > 0 && ::kill(pid, SIGSTOP) == 0) {
                espera(5000 + static_cast<int>(sorte() % 15000));
                ::kill(pid, SIGCONT);
                ++contagem.porTipo["servidor congelado de 5 a 20 s"];
            }
        }
    }
    return contagem;
}

void RelataFalhas(const ContagemDeFalhas& falhas) {
    // Because porTipo is a QMap, the labels print in key order.
    std::printf("falhas injetadas: %d\n", falhas.total());
    for (auto f = falhas.porTipo.cbegin(); f != falhas.porTipo.cend(); ++f) {
        std::printf("  %5d x %s\n", f.value(), qUtf8Printable(f.key()));
    }
}
