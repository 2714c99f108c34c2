/*
 * Records commands in comandofeito under a random UUID key, so that Existe can later tell whether
 * a command's transaction was written.
 */
#include "comando_feito.h"

#include "query.h"

#include <QUuid>

namespace ComandoFeito {

QString NovaChave() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void Registra(Conexao& conexao, const QString& chave, const QString& tipo, const QDateTime& quando,
              const QString& seExistir) {
    Query q(conexao);
    q.SQL = QStringList{"insert into comandofeito (chave, tipo, feito_em)",
                        " select :chave, :tipo, coalesce(:quando, now()) from dual"};
    // An invalid quando binds a typed null, so the server's now() stamps the row instead.
    q.ParamByName("quando",
                  quando.isValid() ? QVariant(quando) : QVariant(QMetaType::fromType<QDateTime>()));
    // seExistir is spliced in as an expression. When it evaluates to null, the select yields no
    // row and nothing is recorded.
    if (!seExistir.isEmpty()) {
        q.SQL << " where " + seExistir + " is not null";
    }
    // Registra and Existe both cut the key to the column's 80 characters, so a longer key still
    // finds its row.
    q.ParamByName("chave", chave.left(80));
    q.ParamByName("tipo", tipo);
    q.ExecSQLAdiado();
}

bool Existe(Conexao& conexao, const QString& chave) {
    Query q(conexao);
    q.SQL = QStringList{"select count(*) n from comandofeito where chave=:chave"};
    q.ParamByName("chave", chave.left(80));
    q.Open();
    return q.FieldByName("n").AsInteger() > 0;
}

}  // namespace ComandoFeito
