#pragma once

// What the benchmarks share: a dialog box that answers at once and the connection to a
// catalogue of the private benchmark server (scripts/bench).
#include "registro/dialogos.h"
#include "servidor/conexao.h"

#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

struct SemDialogos : Dialogos {
    void Mensagem(const QString&, const QString&, Icone) override {}
    bool Pergunta(const QString&, const QString&, Icone) override { return true; }
    std::optional<QString> Entrada(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

inline QString LeArquivoBench(const QString& arquivo) {
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Points a connection at a catalogue of the benchmark server (of the scripts/db folder `pasta`;
// empty: PDV_BENCH_DB_DIR) and opens it.
inline void ConectaBench(Conexao& conexao, const QString& banco, QString pasta = {}) {
    if (pasta.isEmpty()) {
        pasta = qEnvironmentVariable("PDV_BENCH_DB_DIR");
    }
    // PDV_BENCH_SOCKET=1: through the server's Unix socket instead of loopback TCP.
    if (qEnvironmentVariableIsSet("PDV_BENCH_SOCKET")) {
        conexao.Server = "localhost";
        conexao.Socket = pasta + "/mysqld.sock";
    } else {
        conexao.Server = "127.0.0.1";
    }
    conexao.Port = LeArquivoBench(pasta + "/port").toInt();
    conexao.Password = LeArquivoBench(pasta + "/senha");
    conexao.Database = banco;
    conexao.Connect();
}

#ifdef PDV_SOURCE_DIR
// The database `banco` made afresh, from the project's schema, on the server of a scripts/db
// folder: one branch selling in cash to the consumer customer and `produtos` products whose
// price is the SQL expression `preco` of their number `seq`, each with `estoque` in stock.
inline void CriaBancoDeVendas(const QString& pasta, const QString& banco, int produtos,
                              const QString& preco, double estoque) {
    QProcess sql;
    sql.setProgram("mariadb");
    sql.setArguments({"--defaults-file=" + pasta + "/cliente.cnf"});
    sql.start();
    sql.waitForStarted();
    QFile esquema(QStringLiteral(PDV_SOURCE_DIR) + "/db/schema.sql");
    esquema.open(QIODevice::ReadOnly);
    sql.write(QString("drop database if exists %1;\ncreate database %1 character set utf8mb4;\n"
                      "use %1;\n")
                  .arg(banco)
                  .toUtf8() +
              esquema.readAll());
    sql.write(QString("insert into cadparametos (codfilial, CodCliConsumidor, CodProdNFe) values "
                      "(1, 1, 'N');\ninsert into cadparametros (versao) values ('1');\n"
                      "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
                      "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D');\n"
                      "insert into cadprod (codprod, descricao, und, punit, qtestoque, quota) "
                      "select seq, concat('PRODUTO ', seq), 'UN', %1, %2, %2 from seq_1_to_%3;\n"
                      "update cadprod set ean13 = concat('789', lpad(codprod, 10, '0'));\n")
                  .arg(preco)
                  .arg(estoque)
                  .arg(produtos)
                  .toUtf8());
    sql.closeWriteChannel();
    sql.waitForFinished(120000);
    if (sql.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", sql.readAllStandardError().constData());
        std::exit(1);
    }
}
#endif
