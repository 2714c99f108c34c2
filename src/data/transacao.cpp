#include "transacao.h"

#include "conexao.h"
#include "erro_banco.h"

#include <QSqlError>

Transacao::Transacao(Conexao& conexao) : conexao_(conexao) {
    conexao_.ReconectaSePerdida();
    if (!conexao_.Banco().transaction()) {
        const QSqlError erro = conexao_.Banco().lastError();
        conexao_.RegistraErro(erro.nativeErrorCode().toInt());
        throw ErroBanco(erro.databaseText().isEmpty() ? erro.text() : erro.databaseText(),
                        erro.nativeErrorCode().toInt());
    }
    aberta_ = true;
}

Transacao::~Transacao() {
    if (aberta_) {
        conexao_.Banco().rollback();  // a lost connection has rolled back already
    }
}

void Transacao::Confirma() {
    if (!conexao_.Banco().commit()) {
        const QSqlError erro = conexao_.Banco().lastError();
        conexao_.RegistraErro(erro.nativeErrorCode().toInt());
        throw ErroBanco(erro.databaseText().isEmpty() ? erro.text() : erro.databaseText(),
                        erro.nativeErrorCode().toInt());
    }
    aberta_ = false;
}
