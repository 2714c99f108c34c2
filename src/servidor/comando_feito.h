#pragma once

#include <QDateTime>
#include <QString>

class Conexao;

// The key of a command that moves money or stock, written in the same transaction as its rows
// (table comandofeito): after a cut, whether the command happened is this key's presence, and
// nothing a restored copy, another window or another register writes can stand for it.
namespace ComandoFeito {

// A key no other command of any register will have: given when the cashier confirms the command
// and kept through its every try.
QString NovaChave();
// In the open transaction, travelling with the command's writes, done at `quando` (invalid: the
// server's now); with `seExistir` (an SQL expression), only when it is not null: the key of a
// command the server may find it has nothing to write for.
void Registra(Conexao& conexao, const QString& chave, const QString& tipo,
              const QDateTime& quando = {}, const QString& seExistir = {});
// Whether the command of `chave` happened.
bool Existe(Conexao& conexao, const QString& chave);

}  // namespace ComandoFeito
