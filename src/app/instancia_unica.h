#pragma once

#include <QLockFile>
#include <QString>

class Dialogos;

// One register per workstation: a lock file held for the life of the process.
class InstanciaUnica {
public:
    // The workstation-wide lock file (PDV_LOCK_FILE names another, for tests).
    static QString CaminhoPadrao();

    explicit InstanciaUnica(const QString& caminho);
    // False when another running copy holds the lock. A lock that cannot be created at all (a
    // folder without write permission) does not stop the register.
    bool Adquirir();

    // Takes the lock or shows the "already open" message; false means: end at once.
    static bool VerificaOuAvisa(InstanciaUnica& instancia, Dialogos& dialogos);

private:
    QLockFile trava_;
};
