#include "erro_banco.h"

#include <QSqlError>

ErroBanco ErroBanco::De(const QSqlError& erro) {
    const QString texto = erro.databaseText().isEmpty() ? erro.text() : erro.databaseText();
    return ErroBanco(texto, erro.nativeErrorCode().toInt());
}

bool ErroBanco::DeConexao(int codigo) {
    switch (codigo) {
        case 1047:  // a cluster node not ready for work (rejoining the others)
        case 1053:  // server shutdown in progress
        case 1927:  // connection killed
        case 2002:  // local socket
        case 2003:  // TCP port
        case 2005:  // unknown host
        case 2006:  // server has gone away
        case 2013:  // lost connection during query
        case 2026:  // TLS
        case 2055:  // lost connection at a stage
        case 4031:  // idle client disconnected
            return true;
        default:
            return false;
    }
}
