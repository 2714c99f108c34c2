#pragma once

#include <QDateTime>
#include <QtGlobal>

class Conexao;

// Who cancelled, when and where: the till's facts of a cancellation.
struct AutorCancelamento {
    qint64 codusur = 0;
    qint64 codcaixa = 0;
    qint64 codfilial = 0;
    QDateTime momento;
};

// The register's own record of what was rung up and cancelled (the back office's rows of a
// cancelled sale or item are deleted): in `vendacancelada`, a row 'V' for a whole sale (its
// amount and number of items) with a row 'S' for each of its items, a row 'I' for an item
// cancelled on its own (F7, F8). Each travels with the transaction that deletes the rows, and
// must run before the delete.
void RegistraVendaCancelada(Conexao& conexao, qint64 numped, const AutorCancelamento& autor);
void RegistraItemCancelado(Conexao& conexao, qint64 numped, qint64 coditem,
                           const AutorCancelamento& autor);
