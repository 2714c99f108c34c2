#pragma once

#include "posprinter/portas/pos_device_class.h"

// Vendor driver libraries ("DLL:ELGIN", "DLL:EPSON") are Windows libraries: on this platform
// none is ever usable, and opening such a port says so.
class TPosDeviceHook : public TPosDeviceClass {
public:
    using TPosDeviceClass::TPosDeviceClass;
    void Conectar(const QString& porta, int timeOutMs) override;
};

// "BTH:device": the register has no Bluetooth support of its own on this platform; a printer
// paired as /dev/rfcommN is used as a serial port.
class TPosDeviceBlueTooth : public TPosDeviceClass {
public:
    using TPosDeviceClass::TPosDeviceClass;
    void Conectar(const QString& porta, int timeOutMs) override;
};
