/*
 * Wraps one Qt SQL connection to a SQLite file, registered under a name of its own (sqlite-0,
 * sqlite-1, ...), so no two objects on any thread share a connection. Banco looks the connection
 * up by that name without reopening it. Consulta and Executa run statements on it, and every
 * failure goes through Falha as std::runtime_error. The destructor closes the connection and
 * removes its name.
 */
#include "arquivo_sqlite.h"

#include "registro/pasta_do_dono.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace {
// Shared by every thread; the relaxed fetch-and-add still hands each object a distinct number.
QAtomicInt contadorArquivos;
}

ArquivoSqlite::ArquivoSqlite(const QString& caminho, Modo modo)
    : nome_(QStringLiteral("sqlite-%1").arg(contadorArquivos.fetchAndAddRelaxed(1))) {
    QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome_);
    banco.setDatabaseName(caminho);
    if (modo == SoLeitura) {
        banco.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    }
    if (!banco.open()) {
        const QString erro = banco.lastError().text();
        // The local handle is cleared before removeDatabase, which expects no copies of the
        // connection still held.
        banco = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome_);
        throw std::runtime_error(("Arquivo local " + caminho + ": " + erro).toStdString());
    }
}

ArquivoSqlite::~ArquivoSqlite() {
    {
        // The inner scope destroys this copy before the connection's name is removed.
        QSqlDatabase banco = QSqlDatabase::database(nome_, false);
        banco.close();
    }
    QSqlDatabase::removeDatabase(nome_);
}

QSqlDatabase ArquivoSqlite::Banco() const {
    return QSqlDatabase::database(nome_, false);
}

void ArquivoSqlite::CriaSoDoDono(const QString& caminho) {
    QFile arquivo(caminho);
    // NewOnly makes the open fail when the file already exists, so an existing file is never
    // truncated.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw std::runtime_error(("Não foi possível criar " + caminho).toStdString());
    }
}

std::unique_ptr<ArquivoSqlite> ArquivoSqlite::AbreDoDono(const QString& caminho) {
    PastaSoDoDono(QFileInfo(caminho).absolutePath());
    if (!QFileInfo::exists(caminho)) {
        CriaSoDoDono(caminho);
    }
    return std::make_unique<ArquivoSqlite>(caminho);
}

QSqlQuery ArquivoSqlite::Consulta(const QString& sql, const QVariantList& valores) const {
    QSqlQuery q(Banco());
    if (!q.prepare(sql)) {
        Falha(q);
    }
    for (const QVariant& v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        Falha(q);
    }
    return q;
}

void ArquivoSqlite::Executa(QSqlDatabase& banco, const QString& sql) {
    QSqlQuery q(banco);
    if (!q.exec(sql)) {
        Falha(q);
    }
}

void ArquivoSqlite::Falha(const QSqlQuery& consulta) {
    throw std::runtime_error(
        ("Arquivo local: " + consulta.lastError().text() + " (" + consulta.lastQuery() + ')')
            .toStdString());
}
