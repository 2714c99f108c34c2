#pragma once

#include "posprinter/portas/pos_device_class.h"

#include <QSerialPort>

// A serial port through Qt SerialPort. "COMn" is /dev/ttyS(n-1); "\\.\COMn" likewise; a name
// beginning with /dev/ is used as it stands (USB adapters: /dev/ttyUSB0, /dev/ttyACM0).
class TPosDeviceSerial : public TPosDeviceClass {
public:
    using TPosDeviceClass::TPosDeviceClass;
    static QString NomeDoSistema(const QString& porta);
    static void AcharPortas(QStringList& lista, int ultimaPorta);

    void Conectar(const QString& porta, int timeOutMs) override;
    void Desconectar(bool ignorarErros) override;
    bool EmLinha(int timeOutMs) override;
    int BytesParaLer() override;
    void EnviaString(const QByteArray& bytes) override;
    QByteArray LeString(int timeOutMs, int numBytes, int terminador) override;
    void Limpar() override;
    void Reconfigurar() override;

private:
    QSerialPort serial_;
    int timeOutMs_ = 3000;
};
