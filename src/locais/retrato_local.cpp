/*
 * Builds the register's offline copy of the shop database. Atualiza prepares a fresh owner-only
 * file beside the copy in place. substitui then reads each table listed in kCopias inside one read
 * transaction on the source connection and writes it through copia into a local table of the same
 * name. It adds the indices of kIndices and a one-row retrato table describing the copy, commits,
 * flushes and renames the new file over the old one. Le reads that retrato row back, and
 * Resumo::DaMesmaOrigem compares it with the database, servers and branch in use.
 */
#include "retrato_local.h"

#include "arquivo_sqlite.h"
#include "registro/pasta_do_dono.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "servidor/transacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QVariantList>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// What is copied: the product columns that the lookup, the item and the search read, and every
// column of the small tables whose rows the register reads whole.
struct Copia {
    // Name of the local table the rows go to; substitui also compares it with "cadprod" to count
    // the products.
    const char* tabela;
    // Run on the shop database; the result's own column names and types become the local table's
    // columns, so a "select *" copies whatever columns the shop's table has today.
    const char* sql;
    bool daFilial;  // the statement takes the branch's code
    // For a table of the register's own that a shop database not yet brought up to date lacks:
    // the empty table the copy holds instead (null: the table is required).
    const char* seFaltar = nullptr;
};
// Copied in this order within one local transaction; pixrecebedor is the only entry allowed to be
// missing on the server.
constexpr Copia kCopias[] = {
    {"cadprod",
     "select codprod, descricao, und, punit, prvarejo, qtestoque, ean13, referencia, CodMarca, "
     "Excluido, foradelinha from cadprod",
     false},
    {"codbarras", "select codprod, codbarras from codbarras", false},
    {"PrecoQtde", "select codprod, qtde, preco from PrecoQtde", false},
    {"cadmarcas", "select codmarca, marca from cadmarcas", false},
    {"cadparametos", "select * from cadparametos where codfilial = :codfilial", true},
    {"cadparametros", "select * from cadparametros", false},
    {"cadcliente",
     "select * from cadcliente where codcli = (select CodCliConsumidor from cadparametos where "
     "codfilial = :codfilial)",
     true},
    {"cadfunc", "select * from cadfunc", false},
    {"cadmoeda", "select * from cadmoeda", false},
    {"cadempresa", "select * from cadempresa", false},
    {"pixrecebedor",
     "select codfilial, chave, nome, cidade from pixrecebedor where codfilial = :codfilial", true,
     "create table pixrecebedor (codfilial integer, chave text, nome text, cidade text)"},
};
// Created after all rows are inserted, in the same local transaction, for the lookups by code,
// barcode, reference and description and the quantity price by product and quantity.
constexpr const char* kIndices[] = {
    "create index cadprod_codprod on cadprod (codprod)",
    "create index cadprod_ean13 on cadprod (ean13)",
    "create index cadprod_referencia on cadprod (referencia)",
    "create index cadprod_descricao on cadprod (descricao, codprod)",
    "create index codbarras_codbarras on codbarras (codbarras)",
    "create index precoqtde_codprod on PrecoQtde (codprod, qtde)",
};

// Quotes an identifier for SQLite by wrapping it in double quotes and doubling any inside: a
// column named a"b becomes "a""b", so names coming from the server cannot break the create
// statement.
QString aspas(const QString& nome) {
    return '"' + QString(nome).replace('"', QStringLiteral("\"\"")) + '"';
}

// Maps the server column's type to a SQLite column type: whole numbers to integer, floating point
// to real, and everything else, dates and decimals included, to text.
QString tipoLocal(const QMetaType& tipo) {
    switch (tipo.id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return QStringLiteral("integer");
        case QMetaType::Double:
        case QMetaType::Float:
            return QStringLiteral("real");
        default:
            return QStringLiteral("text");
    }
}

// One table of the shop database into a table of the same name and columns in the local file.
qint64 copia(QSqlDatabase& local, Conexao& origem, const Copia& c, qint64 codfilial) {
    Query leitura(origem);
    leitura.SQL = QStringList{QString::fromLatin1(c.sql)};
    if (c.daFilial) {
        leitura.ParamByName("codfilial", codfilial);
    }
    // A failed read is tolerated only for an entry with seFaltar and only with the error code
    // named kTabelaInexistente; then the empty table is created and 0 rows are reported. Any other
    // failure propagates and aborts the whole refresh.
    try {
        leitura.Open();
    } catch (const ErroBanco& e) {
        constexpr int kTabelaInexistente = 1146;
        if (!c.seFaltar || e.Codigo() != kTabelaInexistente) {
            throw;
        }
        ArquivoSqlite::Executa(local, QString::fromLatin1(c.seFaltar));
        return 0;
    }
    // Columns are declared in the order the result gives them and the insert binds by position, so
    // the i-th value of each row lands in the i-th column.
    const QStringList& nomes = leitura.NomesCampos();
    QStringList colunas, marcadores;
    for (int i = 0; i < nomes.size(); ++i) {
        colunas << aspas(nomes.at(i)) + ' ' + tipoLocal(leitura.TipoCampo(i));
        marcadores << QStringLiteral("?");
    }
    const QString tabela = aspas(QString::fromLatin1(c.tabela));
    // The file is created fresh by Atualiza and every entry of kCopias has its own table name, so
    // each create meets no existing table.
    ArquivoSqlite::Executa(local, "create table " + tabela + " (" + colunas.join(", ") + ')');
    QSqlQuery escrita(local);
    // One prepared insert is reused for every row, its placeholders rebound per row.
    if (!escrita.prepare("insert into " + tabela + " values (" + marcadores.join(", ") + ')')) {
        ArquivoSqlite::Falha(escrita);
    }
    for (int linha = 0; linha < leitura.RecordCount(); ++linha) {
        const std::vector<QVariant>& valores = leitura.Linha(linha);
        for (int i = 0; i < nomes.size(); ++i) {
            escrita.bindValue(i, valores.at(static_cast<size_t>(i)));
        }
        if (!escrita.exec()) {
            ArquivoSqlite::Falha(escrita);
        }
    }
    return leitura.RecordCount();
}

// The file's contents on the disk before it is named (a power cut after the rename finds a whole
// file or the old one).
void gravaNoDisco(const QString& caminho) {
    // Opens read-only only to call fsync; used both on the file and on its folder. An open that
    // fails is skipped without error.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

RetratoLocal::RetratoLocal(QString caminho) : caminho_(std::move(caminho)) {}

QString RetratoLocal::CaminhoPadrao() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/pdv-lumira/retrato.sqlite");
}

// Locks the folder to its owner, removes any ".novo" left by an interrupted refresh, and creates
// the new file owner-only before anything is written. Any exception from substitui removes the
// half-built file and is rethrown unchanged, so the caller still sees the ErroBanco or
// runtime_error.
RetratoLocal::Resumo RetratoLocal::Atualiza(Conexao& origem, qint64 codfilial) {
    PastaSoDoDono(QFileInfo(caminho_).absolutePath());
    const QString novo = caminho_ + QStringLiteral(".novo");
    QFile::remove(novo);
    ArquivoSqlite::CriaSoDoDono(novo);
    try {
        return substitui(origem, codfilial, novo);
    } catch (...) {
        QFile::remove(novo);
        throw;
    }
}

RetratoLocal::Resumo RetratoLocal::substitui(Conexao& origem, qint64 codfilial,
                                             const QString& novo) {
    Resumo resumo;
    resumo.codfilial = codfilial;
    {
        ArquivoSqlite arquivo(novo);
        QSqlDatabase local = arquivo.Banco();
        // No rollback journal and no sync while building: a crash leaves only a broken ".novo",
        // which the next refresh deletes; durability comes from the flush before the rename.
        ArquivoSqlite::Executa(local, "pragma journal_mode=off");
        ArquivoSqlite::Executa(local, "pragma synchronous=off");
        local.transaction();
        // One consistent reading of the shop's tables (a product and its barcodes agree).
        Transacao leitura(origem);  // never confirmed: it only reads
        for (const Copia& c : kCopias) {
            const qint64 linhas = copia(local, origem, c, codfilial);
            // Only cadprod's row count is reported, as produtos; the other tables' counts are
            // dropped.
            if (QLatin1String(c.tabela) == QLatin1String("cadprod")) {
                resumo.produtos = linhas;
            }
        }
        for (const char* indice : kIndices) {
            ArquivoSqlite::Executa(local, indice);
        }
        resumo.feitoEm = QDateTime::currentDateTime();
        resumo.banco = origem.Database;
        // With no node list the single Server is recorded, so a new copy always lists at least one
        // entry.
        resumo.servidores =
            origem.Servidores.isEmpty() ? QStringList{origem.Server} : origem.Servidores;
        // retrato is written last, just before the commit; its one row holds the time with
        // milliseconds, the product count, the branch, the database and the servers joined by
        // newlines.
        ArquivoSqlite::Executa(local,
                               "create table retrato (feito_em text, produtos integer, "
                               "codfilial integer, banco text, servidores text)");
        QSqlQuery meta(local);
        meta.prepare("insert into retrato values (?, ?, ?, ?, ?)");
        meta.addBindValue(resumo.feitoEm.toString(Qt::ISODateWithMs));
        meta.addBindValue(resumo.produtos);
        meta.addBindValue(codfilial);
        meta.addBindValue(resumo.banco);
        meta.addBindValue(resumo.servidores.join(u'\n'));
        if (!meta.exec()) {
            ArquivoSqlite::Falha(meta);
        }
        if (!local.commit()) {
            throw std::runtime_error("Retrato local: " + local.lastError().text().toStdString());
        }
    }
    gravaNoDisco(novo);
    // Replaces the old file in one step on the same filesystem; a reader that already opened the
    // old copy keeps reading it.
    if (std::rename(QFile::encodeName(novo).constData(), QFile::encodeName(caminho_).constData()) !=
        0) {
        throw std::runtime_error("Não foi possível gravar " + caminho_.toStdString());
    }
    // Syncs the folder so the rename itself survives a power cut.
    gravaNoDisco(QFileInfo(caminho_).absolutePath());
    return resumo;
}

// Example: a copy of "loja" on servers {a, b} for branch 1 matches "loja" on {b, c} for branch 1,
// but not on {c}, not branch 2, and not when there is no copy. A copy made before servers were
// recorded lists none and so never matches.
bool RetratoLocal::Resumo::DaMesmaOrigem(const QString& bancoEmUso,
                                         const QStringList& servidoresEmUso,
                                         qint64 filialEmUso) const {
    if (!feitoEm.isValid() || banco != bancoEmUso || codfilial != filialEmUso) {
        return false;
    }
    // A cluster's node list may grow or shrink: one server in common is the same data.
    return std::any_of(servidores.begin(), servidores.end(),
                       [&](const QString& s) { return servidoresEmUso.contains(s); });
}

// Gives a Resumo with invalid feitoEm when the file is absent, cannot be opened or has no retrato
// row. When the five-column query fails, an older copy is read with three columns, leaving banco
// and servidores empty.
RetratoLocal::Resumo RetratoLocal::Le() const {
    Resumo resumo;
    if (!QFileInfo::exists(caminho_)) {
        return resumo;
    }
    try {
        ArquivoSqlite arquivo(caminho_, ArquivoSqlite::SoLeitura);
        QSqlQuery q(arquivo.Banco());
        const bool comOrigem =
            q.exec("select feito_em, produtos, codfilial, banco, servidores from retrato");
        if ((comOrigem || q.exec("select feito_em, produtos, codfilial from retrato")) &&
            q.next()) {
            resumo.feitoEm = QDateTime::fromString(q.value(0).toString(), Qt::ISODateWithMs);
            resumo.produtos = q.value(1).toLongLong();
            resumo.codfilial = q.value(2).toLongLong();
            if (comOrigem) {
                resumo.banco = q.value(3).toString();
                resumo.servidores = q.value(4).toString().split(u'\n', Qt::SkipEmptyParts);
            }
        }
    } catch (const std::runtime_error&) {
        return {};
    }
    return resumo;
}
