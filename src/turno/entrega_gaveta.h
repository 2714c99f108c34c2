#pragma once

#include <QStringList>
#include <QtGlobal>

class Conexao;
class DiarioLocal;

// Delivers the drawer's commands the journal took without the server, oldest first, each once
// (its key): an opening with the till's time and float (a register already open on the server
// keeps its session: the float typed offline is said in `avisos`), a cash drop or top-up to the
// register's open session as it was done (no balance check: the cash has left the drawer).
// A command with no session to go to waits, and so do the ones after it; a journal of another
// machine delivers nothing. Each command goes under its own key, so a reply lost or a journal
// restored from a backup neither doubles nor loses one. Returns how many wait. Throws ErroBanco
// on an outage.
// What the cashier must be told (a float typed offline and not delivered) goes to `avisos`.
int EntregaGaveta(Conexao& conexao, DiarioLocal& diario, qint64 codfilial,
                  QStringList* avisos = nullptr);
