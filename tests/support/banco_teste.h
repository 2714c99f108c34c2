#pragma once

#include "impressao_qt.h"
#include "servidor/conexao.h"

#include <QString>
#include <memory>

// The private MariaDB server that CTest starts for the run (its folder in PDV_TEST_DB_DIR).
struct ServidorTeste {
    QString pasta;
    int porta = 0;
    QString socket;
    QString senhaRoot;
    bool porSocket = false;  // reached through its socket (a server that a test restarts)

    static const ServidorTeste& Atual();
    // Points a connection at the server as root (over TCP, or the socket); the database is left
    // to the caller.
    void Configura(Conexao& conexao, const QString& banco) const;
};

// A fresh database built from db/schema.sql, dropped when the test ends.
class BancoTeste {
public:
    BancoTeste();
    // On another server than the run's (one the test stops and starts again).
    explicit BancoTeste(const ServidorTeste& servidor);
    ~BancoTeste();

    const QString& Nome() const { return nome_; }
    // A connection to the database, opened, without the register's start-up hooks.
    Conexao& conexao() { return *conexao_; }
    // Runs statements separated by ";" at line ends (as in the project's .sql files).
    void ExecutaScript(const QString& texto);
    // Branch 1 and its consumer customer (code 1), the least a sale needs; then `texto`.
    void CriaFilialComConsumidor(const QString& texto = {});
    void ExecutaArquivo(const QString& caminho, const QString& preambulo = {});
    // Loads the demo shop with the given password key.
    void CarregaDemo(const QString& chaveAES = QStringLiteral("4321"));
    // One value of a query, as text (empty for null or no row).
    QString Valor(const QString& sql);
    // Ends the test connection from another one, as a server restart or a cut cable would.
    void MataConexao();
    // Ends the test connection the first time a statement that begins with `inicio` is about to
    // run on it (the statement then fails); the flag tells whether that happened.
    // With `vezes` > 1, the next runs of that statement too (a command that runs its transaction
    // again after the first cut meets the second).
    std::shared_ptr<bool> MataConexaoAntesDe(const QString& inicio, int vezes = 1);
    // The next COMMIT is done and its reply lost (the connection's error 2013 after it).
    void CortaRespostaDoProximoCommit();

private:
    const ServidorTeste& servidor_;
    QString nome_;
    std::unique_ptr<Conexao> conexao_;
    std::unique_ptr<Conexao> outra_;  // the one that ends it
};

QString CaminhoFonte(const QString& relativo);
