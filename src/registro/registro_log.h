#pragma once

#include <QString>

// The register's log: every message of the program (outages, entering and leaving contingency,
// deliveries and refusals, printer failures, logins) goes to standard error, as before, and to a
// file that the technician finds after the register was started from the desktop. Each line
// carries the time, the register and the sale in course:
//   2026-12-13 18:02:11.204 caixa 3 venda C3-12 AVISO: ...
// The file is rotated at a size limit, keeping a few older copies beside it (.1, .2, ...).
namespace RegistroLog {

// $XDG_STATE_HOME/pdv-lumira/pdv-lumira.log (~/.local/state by default).
QString CaminhoPadrao();
// From now on, every message is also written to `caminho` (created readable by its owner only).
void Instala(const QString& caminho, qint64 limiteBytes = 1024 * 1024, int copias = 3);
// Back to standard error only (tests).
void Desinstala();
// What each line names: the register's number and the sale in course (empty: none).
void DefineCaixa(const QString& codcaixa);
void DefineVenda(const QString& venda);

}  // namespace RegistroLog
