#pragma once

#include "posprinter/portas/pos_device_class.h"

// A file ("FILE:path", "x.TXT", an absolute or backslash path) or a parallel port ("LPTn" is
// /dev/lp(n-1), or /dev/lp* itself). A file port starts empty when opened and every write is
// appended; a parallel port is written like a file. Nothing can be read.
class TPosDeviceLPT : public TPosDeviceClass {
public:
    using TPosDeviceClass::TPosDeviceClass;
    static QString NomeDoArquivo(const QString& porta);

    void Conectar(const QString& porta, int timeOutMs) override;
    void EnviaString(const QByteArray& bytes) override;

private:
    bool ehArquivo() const;
    void enviaParaArquivo(const QByteArray& bytes);
    void enviaParaPorta(const QByteArray& bytes);
    QString arquivo_;
    int timeOutMs_ = 3000;
};
