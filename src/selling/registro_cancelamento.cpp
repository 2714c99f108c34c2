/*
 * Writes the register's record of cancellations into vendacancelada. A whole sale gets one summary
 * row 'V' and one row 'S' per item, and an item cancelled alone gets one row 'I'. Both entry
 * points copy from pedidoitens through one insert-select, so the item rows must still exist when
 * the queued statements run.
 */
#include "registro_cancelamento.h"

#include "servidor/query.h"

#include <optional>

namespace {

// Binds :numped and the four author values that every insert here uses. :coditem is left to the
// caller because only the 'I' statement names it.
void ligaAutor(Query& q, qint64 numped, const AutorCancelamento& autor) {
    q.ParamByName("numped", numped);
    q.ParamByName("momento", autor.momento);
    q.ParamByName("codusur", autor.codusur);
    q.ParamByName("caixa", autor.codcaixa);
    q.ParamByName("filial", autor.codfilial);
}

// The items of the sale that `onde` selects (a condition on pedidoitens as i), as rows of `tipo`.
void registraItens(Conexao& conexao, qint64 numped, const QString& tipo, const QString& onde,
                   const AutorCancelamento& autor, std::optional<qint64> coditem) {
    Query q(conexao);
    // tipo and onde are spliced into the text, not bound, and the callers shown pass only fixed
    // literals. The description is cut to the column's 120 characters and the amount is rounded to
    // cents. The left join keeps an item whose product row is gone, with a null description.
    q.SQL = QStringList{
        "insert into vendacancelada (numped, tipo, coditem, codprod, descricao, qt, punit, valor,",
        " momento, codusur, codcaixa, codfilial)",
        " select i.numped, '" + tipo + "', i.coditem, i.codprod, left(p.descricao, 120), i.qt,",
        " i.punit, round(i.vlliq, 2), :momento, :codusur, :caixa, :filial",
        " from pedidoitens i left join cadprod p on p.codprod = i.codprod where " + onde};
    ligaAutor(q, numped, autor);
    if (coditem) {
        q.ParamByName("coditem", *coditem);
    }
    q.ExecSQLAdiado();
}

}  // namespace

void RegistraVendaCancelada(Conexao& conexao, qint64 numped, const AutorCancelamento& autor) {
    Query q(conexao);
    // The aggregate always yields one row, so a sale with no items is still recorded, with qt 0
    // and valor 0. For example, items of 2.50 and 1.25 give qt 2 and valor 3.75.
    q.SQL = QStringList{
        "insert into vendacancelada (numped, tipo, qt, valor, momento, codusur, codcaixa,",
        " codfilial) select :numped, 'V', count(*), round(coalesce(sum(vlliq), 0), 2), :momento,",
        " :codusur, :caixa, :filial from pedidoitens where numped = :numped"};
    ligaAutor(q, numped, autor);
    q.ExecSQLAdiado();
    // The item rows are queued after the summary and bind the same author values, so they share
    // its moment, user, till and branch.
    registraItens(conexao, numped, QStringLiteral("S"), QStringLiteral("i.numped = :numped"), autor,
                  std::nullopt);
}

void RegistraItemCancelado(Conexao& conexao, qint64 numped, qint64 coditem,
                           const AutorCancelamento& autor) {
    registraItens(conexao, numped, QStringLiteral("I"),
                  QStringLiteral("i.coditem = :coditem and i.numped = :numped"), autor, coditem);
}
