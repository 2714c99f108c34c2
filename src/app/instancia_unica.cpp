#include "instancia_unica.h"

#include "registro/dialogos.h"

#include <QDir>
#include <QStandardPaths>

// The lock lives in the user's own runtime folder (no other account can leave a file there);
// a lock whose process has ended is recovered by QLockFile.
QString InstanciaUnica::CaminhoPadrao() {
    const QString variavel = qEnvironmentVariable("PDV_LOCK_FILE");
    if (!variavel.isEmpty()) {
        return variavel;
    }
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (pasta.isEmpty()) {
        pasta = QDir::homePath();
    }
    return pasta + QStringLiteral("/pdv-lumira.lock");
}

InstanciaUnica::InstanciaUnica(const QString& caminho) : trava_(caminho) {
    trava_.setStaleLockTime(0);  // only a live process holds the lock
}

bool InstanciaUnica::Adquirir() {
    if (trava_.tryLock(0)) {
        return true;
    }
    return trava_.error() != QLockFile::LockFailedError;
}

bool InstanciaUnica::VerificaOuAvisa(InstanciaUnica& instancia, Dialogos& dialogos) {
    if (instancia.Adquirir()) {
        return true;
    }
    dialogos.Mensagem(QStringLiteral("Atenção"),
                      QStringLiteral("Este programa já está aberto.\r"
                                     "Não posso permitir mais de uma instância aberta."),
                      Icone::Aviso);
    return false;
}
