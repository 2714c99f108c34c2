#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Conexao;

// The register's local copy of what selling needs, for selling while the shop database cannot be
// reached: the products as the lookup and the search read them, their further barcodes and
// quantity prices, the brands, the branch's parameter rows, the consumer customer, salespeople,
// currencies and the company (the receipt's header). A SQLite file that only the operator's
// account can read (0600).
//
// A refresh builds a whole new file beside the one in place and then puts it there with one
// rename: a reader opens the old copy or the new one, never half of either, and a refresh that
// fails leaves the copy in place untouched.
class RetratoLocal {
public:
    // What the copy in place holds.
    struct Resumo {
        QDateTime feitoEm;  // invalid when there is no copy
        qint64 produtos = 0;
        qint64 codfilial = 0;
        // Where it was copied from: the database's name and the servers that hold it (empty in
        // a copy made before they were recorded).
        QString banco;
        QStringList servidores;
        // Whether it was copied from the database `banco` on one of `servidores`, for branch
        // `codfilial`: a copy of another shop or branch is never sold from.
        bool DaMesmaOrigem(const QString& banco, const QStringList& servidores,
                           qint64 codfilial) const;
    };

    explicit RetratoLocal(QString caminho);

    // The file in the operator's data folder (~/.local/share/pdv-lumira/retrato.sqlite).
    static QString CaminhoPadrao();

    // Copies from the shop database on `origem` (a connection of the caller's thread) for the
    // branch `codfilial`. Throws ErroBanco when the database fails (an outage in the register's
    // words) and std::runtime_error when the file cannot be written.
    Resumo Atualiza(Conexao& origem, qint64 codfilial);

    // What the copy in place holds (feitoEm invalid without a readable copy).
    Resumo Le() const;
    const QString& Caminho() const { return caminho_; }

private:
    Resumo substitui(Conexao& origem, qint64 codfilial, const QString& novo);
    QString caminho_;
};
