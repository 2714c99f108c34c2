#pragma once

#include <QString>
#include <QStringList>

// A script of SQL statements as the project's files write them (the schema, the demo shop): each
// statement ends with ";" at the end of a line; lines that begin with "--" are comments.
namespace ScriptSql {

// The statements of `texto`, each without its ";", in order.
QStringList Comandos(const QString& texto);

}  // namespace ScriptSql
