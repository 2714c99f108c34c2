#pragma once

#include "consulta_produtos.h"

#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class Conexao;

// Reads the first page of the product search on a connection and a thread of its own, so that
// the window stays free while the server works. A search asked for while an older one still runs
// abandons the older one (the server is told to stop it); only the newest search's rows are
// handed back, on the thread that asked.
class BuscaEmSegundoPlano {
public:
    using Leitura = std::function<ConsultaProdutos::Pagina(Conexao&, const QString&)>;

    // The search's connection opens on first use with the parameters of `principal`, which also
    // carries the order to stop a running search. `leitura` reads a page (tests slow it down).
    explicit BuscaEmSegundoPlano(Conexao& principal, Leitura leitura = LePrimeiraPagina);
    ~BuscaEmSegundoPlano();
    BuscaEmSegundoPlano(const BuscaEmSegundoPlano&) = delete;
    BuscaEmSegundoPlano& operator=(const BuscaEmSegundoPlano&) = delete;

    static ConsultaProdutos::Pagina LePrimeiraPagina(Conexao& conexao, const QString& texto);

    // The rows of the newest search, or why it failed (then nothing else is handed back).
    std::function<void(const QString& texto, ConsultaProdutos::Pagina)> AoTerminar;
    std::function<void(const QString& texto, const QString& erro)> AoFalhar;

    void Pede(const QString& texto);
    // Abandons what was asked for: nothing more is handed back until the next Pede.
    void Cancela();

private:
    void executa(int pedido, const QString& texto);
    void conecta();
    void interrompeSeRodando();

    Conexao& principal_;
    Leitura leitura_;
    // The register's connection parameters, taken at creation (never opened): the search's
    // thread copies them without touching the register's connection.
    std::unique_ptr<Conexao> modelo_;
    std::unique_ptr<Conexao> conexao_;  // lives and dies in the search's thread
    std::atomic<int> ultimo_{0};
    std::atomic<int> rodando_{0};
    std::atomic<qint64> idNoServidor_{0};
    // The server the search's connection reached: each node of a cluster numbers its own
    // connections, so the stop order goes only through a register's connection to the same one.
    QMutex travaDoServidor_;
    QString servidorDaBusca_;
    QObject contexto_;  // hands results to the asking thread
    QThread linha_;
    QObject trabalhador_;  // runs in linha_
};
