#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

class Conexao;
class Query;

// Which register opened each sale (the register's own table vendacaixa), written in the opening's
// transaction with the opening's key: a register started again finds the sale it left open, and
// an opening whose reply was cut is looked up by its key, so that no sale stays open on the
// server once the register has moved on.
namespace VendasDoCaixa {

// Whether the shop database has the table (the schema upgrade or pdv-lumira-banco make it): a
// database not yet brought up to date opens sales without it. Read with the sale's settings.
void ConsultaTabela(Query& q);
bool TemTabela(Conexao& conexao);
// Whether the table records the machine that opened each sale (its `maquina`): a drawer's
// session counts only its own machine's sales.
bool TemMaquina(Conexao& conexao);

// In the open transaction, waiting with the opening's writes. `maquina`: this machine, recorded
// where the table has the column (TemMaquina, asked before the transaction).
void RegistraAbertura(Conexao& conexao, qint64 numped, qint64 codfilial, qint64 codcaixa,
                      const QDateTime& quando, const QString& chave, const QString& maquina);
// The statements a batch runs right after its `insert into pedido`, in this order: what the
// insert did, kept at once (the next statement would change what row_count() says); the
// register's row of the sale the insert opened, when it opened one; and a read with the columns
// `abertas` (1 when it opened one) and `numped`.
void ConsultaGuardaInsercao(Query& q);
// (The machine goes with it: a database whose table lacks the column refuses the batch, and its
// sales open the usual way from then on.)
void ConsultaRegistraInserida(Query& q, qint64 codfilial, qint64 codcaixa, const QDateTime& quando,
                              const QString& chave, const QString& maquina);
void ConsultaInserida(Query& q);

// The sale the opening of `chave` opened, while it is still open (not finished, not cancelled).
std::optional<qint64> AbertaPelaChave(Conexao& conexao, const QString& chave);
// The register's latest sale still open on the server, but those of `fora` (sales its journal
// goes on with, whose delivery ends them).
std::optional<qint64> UltimaAberta(Conexao& conexao, qint64 codfilial, qint64 codcaixa,
                                   const QSet<qint64>& fora);

}  // namespace VendasDoCaixa
