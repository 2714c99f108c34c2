/*
 * Creates the folder when it is missing, then narrows it to owner-only access when the running
 * user owns it.
 */
#include "pasta_do_dono.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

void PastaSoDoDono(const QString& pasta) {
    if (!QDir(pasta).exists() && !QDir().mkpath(pasta)) {
        throw std::runtime_error("Não foi possível criar a pasta " + pasta.toStdString());
    }
    const QFileInfo info(pasta);
    // This is checked against the real user id, so a folder of another account keeps its
    // permissions.
    if (info.ownerId() == ::getuid()) {
        QFile::setPermissions(
            pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}
