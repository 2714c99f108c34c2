/*
 * Both port kinds here always fail to open. A vendor-library name reports either a brand other
 * than the two recognised ones or that no library exists, and Bluetooth points to the paired
 * serial node.
 */
#include "pos_device_sem_suporte.h"

#include "posprinter/comum/pos_printer_exception.h"

void TPosDeviceHook::Conectar(const QString& porta, int) {
    const QString marca = porta.section(u':', 1).trimmed().toUpper();
    if (!marca.isEmpty() && marca != "ELGIN" && marca != "EPSON") {
        throw EPosPrinterException("Marca " + marca + ", não tem suporte em modo USB");
    }
    throw EPosPrinterException("Nenhuma biblioteca de modo USB encontrada");
}

void TPosDeviceBlueTooth::Conectar(const QString& porta, int) {
    throw EPosPrinterException(
        QString("Porta Bluetooth não suportada neste sistema: %1. Use a porta serial do "
                "pareamento (/dev/rfcomm0).")
            .arg(porta));
}
