/*
 * Splits a script into statements. Lines whose trimmed text starts with "--" are dropped, and the
 * rest is cut wherever a ";" is followed by whitespace and then a newline. Each piece is trimmed
 * and loses a final ";", and empty pieces are skipped.
 */
#include "script_sql.h"

#include <QRegularExpression>

namespace ScriptSql {

QStringList Comandos(const QString& texto) {
    static const QRegularExpression fimDeComando(QStringLiteral(";\\s*\\n"));
    QString semComentarios;
    for (const QString& linha : texto.split(u'\n')) {
        if (!linha.trimmed().startsWith(QStringLiteral("--"))) {
            semComentarios += linha + u'\n';
        }
    }
    QStringList comandos;
    for (const QString& comando : semComentarios.split(fimDeComando)) {
        QString c = comando.trimmed();
        if (c.endsWith(u';')) {
            c.chop(1);
        }
        if (!c.isEmpty()) {
            comandos << c;
        }
    }
    return comandos;
}

}  // namespace ScriptSql
