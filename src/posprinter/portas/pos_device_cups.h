#pragma once

#include "posprinter/portas/pos_device_class.h"

#include <QStringList>

// A CUPS print queue in raw mode: "RAW:queue", "RAW:*" or "*" for the default queue, or a bare
// installed queue name. Every write is one raw job; nothing can be read.
class TPosDeviceCups : public TPosDeviceClass {
public:
    using TPosDeviceClass::TPosDeviceClass;
    static QStringList FilasInstaladas();

    void Conectar(const QString& porta, int timeOutMs) override;
    void EnviaString(const QByteArray& bytes) override;

private:
    QString resolveFila() const;
};
