#pragma once

// What the benchmarks share: a dialog box that answers at once and the connection to a
// catalogue of the private benchmark server (scripts/bench).
#include "data/conexao.h"
#include "data/dialogos.h"

#include <QFile>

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

// Points a connection at a catalogue of the benchmark server and opens it.
inline void ConectaBench(Conexao& conexao, const QString& banco) {
    const QString pasta = qEnvironmentVariable("PDV_BENCH_DB_DIR");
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
