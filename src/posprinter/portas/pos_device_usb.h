#pragma once

#include "posprinter/portas/pos_device_class.h"

#include <optional>
#include <vector>

// A USB printer through the kernel's usblp driver (/dev/usb/lp*). Devices are found in sysfs
// (PDV_SYSFS_ROOT and PDV_DEV_ROOT replace /sys and /dev, for tests) and named with the USB
// table: "USB:Epson, TM-T20". USB serial adapters the table knows as POS printers are listed
// too, named with their device in brackets ("(/dev/ttyACM0)"), and driven as serial ports.
class TPosDeviceUSB : public TPosDeviceClass {
public:
    struct DispositivoUSB {
        QString Nome;          // the name after "USB:"
        QString NomeAmigavel;  // manufacturer and product as the device reports them
        QString Caminho;       // the device node
        QString CaminhoSys;    // the USB device in sysfs
        quint16 Vendor = 0;
        quint16 Produto = 0;
        int Tipo = 0;
        int Protocolo = 0;
    };

    using TPosDeviceClass::TPosDeviceClass;
    ~TPosDeviceUSB() override;

    static std::vector<DispositivoUSB> Dispositivos();
    // The device behind a "USB:" name, a /dev/usb/lp* node or a serial port; none when unknown.
    static std::optional<DispositivoUSB> DispositivoDaPorta(const QString& porta);

    void Conectar(const QString& porta, int timeOutMs) override;
    void Desconectar(bool ignorarErros) override;
    int BytesParaLer() override;
    void EnviaString(const QByteArray& bytes) override;
    QByteArray LeString(int timeOutMs, int numBytes, int terminador) override;
    void Limpar() override;

private:
    QByteArray recebe(int ms);
    int fd_ = -1;
    int timeOutMs_ = 3000;
};
