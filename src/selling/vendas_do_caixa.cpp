/*
 * Reads and writes vendacaixa, the table that ties each sale number to the register that opened
 * it. An opening is recorded in one of two ways: by a queued insert with a known numped, or by
 * statements a batch runs after inserting the pedido row. In the second case, row_count() and
 * last_insert_id() pass between those statements through session variables. The lookups join
 * pedido, so a sale whose row is gone, or whose Estatistica is 'S', no longer counts as open.
 */
#include "vendas_do_caixa.h"

#include "servidor/query.h"

namespace VendasDoCaixa {

namespace {

// A sale is open while its row exists and is not final.
constexpr const char* kAberta = "coalesce(pedido.Estatistica, '') <> 'S'";

}  // namespace

// This always returns one row. n counts the table's columns and is 0 when the table is missing.
// maquina sums a true/false match, giving 1 when that column exists, and coalesce turns the null
// sum over no rows into 0.
void ConsultaTabela(Query& q) {
    q.SQL = QStringList{"select count(*) n, coalesce(sum(column_name = 'maquina'), 0) maquina",
                        " from information_schema.columns",
                        " where table_schema = database() and table_name = 'vendacaixa'"};
}

bool TemTabela(Conexao& conexao) {
    Query q(conexao);
    ConsultaTabela(q);
    q.OpenLembrado();
    return q.FieldByName("n").AsInteger() > 0;
}

bool TemMaquina(Conexao& conexao) {
    Query q(conexao);
    ConsultaTabela(q);
    q.OpenLembrado();
    return q.FieldByName("maquina").AsInteger() > 0;
}

void RegistraAbertura(Conexao& conexao, qint64 numped, qint64 codfilial, qint64 codcaixa,
                      const QDateTime& quando, const QString& chave, const QString& maquina) {
    Query q(conexao);
    // An empty machine leaves the column out of both lists, so this insert also works on a table
    // without maquina.
    const bool comMaquina = !maquina.isEmpty();
    q.SQL = QStringList{"insert into vendacaixa (numped, codfilial, codcaixa, aberta_em, chave",
                        comMaquina ? ", maquina)" : ")",
                        " values (:numped, :codfilial, :codcaixa, :quando, :chave",
                        comMaquina ? ", :maquina)" : ")"};
    q.ParamByName("numped", numped);
    q.ParamByName("codfilial", codfilial);
    q.ParamByName("codcaixa", codcaixa);
    q.ParamByName("quando", quando);
    q.ParamByName("chave", chave);
    if (comMaquina) {
        q.ParamByName("maquina", maquina);
    }
    q.ExecSQLAdiado();
}

void ConsultaGuardaInsercao(Query& q) {
    // The session variables carry the insert's outcome to the next two statements on the same
    // connection.
    q.SQL = QStringList{"set @pdv_abertas = row_count(), @pdv_numped = last_insert_id()"};
}

void ConsultaRegistraInserida(Query& q, qint64 codfilial, qint64 codcaixa, const QDateTime& quando,
                              const QString& chave, const QString& maquina) {
    // The select yields a row only when @pdv_abertas is 1, so an insert into pedido that added
    // nothing records nothing here. An empty machine is bound as a typed null string rather than
    // as empty text.
    q.SQL = QStringList{
        "insert into vendacaixa (numped, codfilial, codcaixa, aberta_em, chave, maquina)",
        " select @pdv_numped, :codfilial, :codcaixa, :quando, :chave, :maquina from dual",
        " where @pdv_abertas = 1"};
    q.ParamByName("codfilial", codfilial);
    q.ParamByName("codcaixa", codcaixa);
    q.ParamByName("quando", quando);
    q.ParamByName("chave", chave);
    q.ParamByName("maquina",
                  maquina.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(maquina));
}

void ConsultaInserida(Query& q) {
    q.SQL = QStringList{"select @pdv_abertas abertas, @pdv_numped numped"};
}

std::optional<qint64> AbertaPelaChave(Conexao& conexao, const QString& chave) {
    Query q(conexao);
    // The unique key on chave allows at most one match. A sale that was finished, or whose pedido
    // row was deleted, gives nullopt.
    q.SQL = QStringList{"select vendacaixa.numped from vendacaixa",
                        " join pedido on pedido.numped = vendacaixa.numped",
                        " where vendacaixa.chave = :chave and " + QString::fromLatin1(kAberta)};
    q.ParamByName("chave", chave);
    q.Open();
    if (q.IsEmpty()) {
        return std::nullopt;
    }
    return q.FieldByName("numped").AsInteger();
}

std::optional<qint64> UltimaAberta(Conexao& conexao, qint64 codfilial, qint64 codcaixa,
                                   const QSet<qint64>& fora) {
    Query q(conexao);
    // The newest opening comes first, and numped breaks ties on the same aberta_em. For example,
    // sales 40 and 41 opened in the same second give 41, unless 41 is in fora.
    q.SQL =
        QStringList{"select vendacaixa.numped from vendacaixa",
                    " join pedido on pedido.numped = vendacaixa.numped",
                    " where vendacaixa.codfilial = :codfilial and vendacaixa.codcaixa = :codcaixa",
                    " and " + QString::fromLatin1(kAberta),
                    " order by vendacaixa.aberta_em desc, vendacaixa.numped desc"};
    q.ParamByName("codfilial", codfilial);
    q.ParamByName("codcaixa", codcaixa);
    q.Open();
    // Skips the sales in fora and returns the newest remaining one. It gives nullopt when no open
    // sale is left.
    for (q.First(); !q.Eof(); q.Next()) {
        const qint64 numped = q.FieldByName("numped").AsInteger();
        if (!fora.contains(numped)) {
            return numped;
        }
    }
    return std::nullopt;
}

}  // namespace VendasDoCaixa
