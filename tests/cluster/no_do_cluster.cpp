/*
 * Locates the three test cluster nodes from the folder named by PDV_TEST_CLUSTER_DIR, where each
 * noN subfolder holds a port file, a password file and the server's socket. No reads these once
 * and caches them for every later call. Enderecos builds a register's server list from the cached
 * ports. Congela and Descongela signal the server process found through the socket link, and
 * PreparaLoja loads a shop's schema and rows. A missing variable or unreadable file raises
 * std::runtime_error.
 */
#include "no_do_cluster.h"

#include "servidor/atualizacao_esquema.h"

#include <signal.h>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <stdexcept>

namespace NoDoCluster {

namespace {

QString pasta() {
    const QString p = qEnvironmentVariable("PDV_TEST_CLUSTER_DIR");
    if (p.isEmpty()) {
        throw std::runtime_error("PDV_TEST_CLUSTER_DIR is not set: run the tests through ctest");
    }
    return p;
}

QString le(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + caminho.toStdString());
    }
    // Trimmed, so a file ending in a newline still parses: "3307\n" becomes 3307.
    return QString::fromUtf8(f.readAll()).trimmed();
}

pid_t pid(int n) {
    // The node's socket is a link into the folder that holds its pid file.
    const QString socket = pasta() + QStringLiteral("/no%1/mysqld.sock").arg(n);
    // The absolutePath of the link's target is the folder that contains it, which is where
    // mysqld.pid lives.
    const QString dados = QFileInfo(QFileInfo(socket).symLinkTarget()).absolutePath();
    return static_cast<pid_t>(le(dados + QStringLiteral("/mysqld.pid")).toLongLong());
}

}  // namespace

const ServidorTeste& No(int n) {
    // Built on the first call only; if a read throws, the static stays uninitialised and the next
    // call tries again.
    static const std::array<ServidorTeste, 3> nos = [] {
        std::array<ServidorTeste, 3> lidos;
        for (int i = 0; i < 3; ++i) {
            ServidorTeste& s = lidos[i];
            s.pasta = pasta() + QStringLiteral("/no%1").arg(i + 1);
            s.porta = le(s.pasta + QStringLiteral("/port")).toInt();
            s.socket = s.pasta + QStringLiteral("/mysqld.sock");
            s.senhaRoot = le(s.pasta + QStringLiteral("/senha"));
        }
        return lidos;
    }();
    // at throws std::out_of_range outside 1 to 3; n=2 gives index 1, the folder no2.
    return nos.at(n - 1);
}

QStringList Enderecos() {
    QStringList enderecos;
    for (int n = 1; n <= 3; ++n) {
        enderecos << QStringLiteral("127.0.0.1:%1").arg(No(n).porta);
    }
    return enderecos;
}

void Congela(int n) {
    ::kill(pid(n), SIGSTOP);
}

void Descongela(int n) {
    ::kill(pid(n), SIGCONT);
}

void PreparaLoja(BancoTeste& banco, const QString& produtos) {
    // The schema comes first so that the inserts below find their tables.
    AtualizaEsquema(banco.conexao());
    banco.ExecutaScript(
        "insert into cadparametros (versao, RecebeCaixa) values ('1', 'S');\n"
        "insert into cadparametos (codfilial, CodCliConsumidor, CodProdNFe) values (1, 1, 'N');\n"
        "insert into cadcliente (codcli, cliente, cidade, cpf) values (1, 'CONSUMIDOR', '', '');\n"
        "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D');\n"
        "insert into cadprod (codprod, descricao, und, punit, pcusto, ean13, qtestoque, quota, "
        "Excluido, foradelinha) values\n" +
        produtos + ";\n");
}

}  // namespace NoDoCluster
