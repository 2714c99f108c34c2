#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

// A local SQLite file on a connection of its own for the life of the object (the snapshot and
// the journal of selling through an outage). Failures are std::runtime_error with SQLite's text.
class ArquivoSqlite {
public:
    enum Modo { LeituraEEscrita, SoLeitura };
    explicit ArquivoSqlite(const QString& caminho, Modo modo = LeituraEEscrita);
    ~ArquivoSqlite();
    ArquivoSqlite(const ArquivoSqlite&) = delete;
    ArquivoSqlite& operator=(const ArquivoSqlite&) = delete;

    QSqlDatabase Banco() const;

    // Creates the file empty with read and write for its owner alone (before SQLite opens it).
    static void CriaSoDoDono(const QString& caminho);
    // Opens a file of the operator's own, making its folder (0700) and the file (0600) when
    // missing.
    static std::unique_ptr<ArquivoSqlite> AbreDoDono(const QString& caminho);
    static void Executa(QSqlDatabase& banco, const QString& sql);
    // Runs `sql` with its "?" bound to `valores`, in order; the query, positioned before its
    // first row. Throws std::runtime_error with SQLite's text.
    QSqlQuery Consulta(const QString& sql, const QVariantList& valores = {}) const;
    [[noreturn]] static void Falha(const QSqlQuery& consulta);

private:
    QString nome_;
};
