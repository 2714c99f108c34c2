#include "erro_banco.h"

#include <QSqlError>

ErroBanco ErroBanco::De(const QSqlError& erro) {
    const QString texto = erro.databaseText().isEmpty() ? erro.text() : erro.databaseText();
    return ErroBanco(texto, erro.nativeErrorCode().toInt());
}
