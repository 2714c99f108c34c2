#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The register's one connection to the shop's MySQL/MariaDB server. Every query runs on it.
class Conexao {
public:
    Conexao();
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    QString Server = QStringLiteral("localhost");
    int Port = 3306;
    QString Database;
    QString Username = QStringLiteral("root");
    QString Password;
    // Unix socket used when Server is "localhost"; empty for the client library's default.
    QString Socket;
    int TempoLimiteConexaoSegundos = 5;

    // Runs BeforeConnect, opens the connection and runs AfterConnect. Throws ErroBanco when the
    // server cannot be reached or refuses the login; whatever AfterConnect throws passes through.
    void Connect();
    void Disconnect();
    bool Connected() const;

    std::function<void()> BeforeConnect;
    std::function<void()> AfterConnect;
    // Sees every statement text before it is sent (diagnostics and tests). Values of bound
    // parameters are not part of the text.
    std::function<void(const QString&)> AoExecutar;
    // Runs after each COMMIT the server confirmed (tests make it throw: a reply that was lost).
    std::function<void()> AposConfirmar;

    QSqlDatabase& Banco() { return banco_; }
    void NotificaExecucao(const QString& texto) const;

    // A statement that failed because the server went away leaves the connection marked lost;
    // the next statement first connects again (the failed one is never repeated).
    void RegistraErro(int codigoServidor);
    void ReconectaSePerdida();
    // Grows with every connection opened: statements prepared on an older one are prepared again.
    int Geracao() const { return geracao_; }
    // The server's prepared statement of a text, prepared once per connection and reused by
    // every query that runs the same text, with the names and types of its result columns once
    // they were read (they are bound when the statement is prepared, so they hold as long as it).
    // Throws ErroBanco when the server refuses it.
    struct Preparada {
        explicit Preparada(const QSqlDatabase& banco) : consulta(banco) {}
        QSqlQuery consulta;
        bool colunasLidas = false;
        QStringList nomes;
        std::vector<QMetaType> tipos;
    };
    Preparada& Prepara(const QString& texto);

private:
    bool perdida_ = false;
    int geracao_ = 0;
    QHash<QString, std::shared_ptr<Preparada>> preparadas_;

    QString nome_;
    QSqlDatabase banco_;
};
