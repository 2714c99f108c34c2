#pragma once

#include <QString>
#include <QStringList>

// A register's pdv-lumira.conf given the shop's access from the server's copy of it: the [Banco]
// keys every register shares (the account, its passwords, the AES key, the port, the authority)
// are taken, and what belongs to this machine (its register number, pole display, scale, customer
// screen, its own socket and time-outs) stays as it is. A copy of the server's whole file would
// give a workstation the server's register number and devices.
namespace AcessoDoServidor {

// `local` with the shared [Banco] keys of `doServidor` (both settings files' texts); the keys it
// took go to `tomadas`.
QString Junta(const QString& local, const QString& doServidor, QStringList* tomadas = nullptr);

// Runs --acesso-do-servidor: reads `arquivoDoServidor`, writes the result over
// `config`/pdv-lumira.conf (owner and mode kept), and when the server's file names the shop's
// authority, installs the `tls/ca.pem` that came beside it. Returns what it did, line by line.
// Throws ErroInstalacao.
QStringList Traz(const QString& arquivoDoServidor, const QString& config);

}  // namespace AcessoDoServidor
