#pragma once

#include "posprinter/models/pos_printer_class.h"

// Daruma printers (ppEscDaruma): their own command record and barcode, QR code, drawer and logo
// commands; on activation over a serial, TCP or hook port the printer's columns and model are
// read and a configuration command is sent.
class TEscDaruma : public TPosPrinterClass {
public:
    explicit TEscDaruma(TPosImpressoraDoModelo& posPrinter);

    bool FConfigurado = false;  // the configuration command has gone out since activation

    QByteArray ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo) override;
    QByteArray ComandoQrCode(const QByteArray& codigo) override;
    QByteArray ComandoGaveta(int numero) override;
    QByteArray ComandoInicializa() override;
    void Configurar() override;
    void LerStatus(TPosPrinterStatus& status) override;
    QString LerInfo() override;
    QByteArray ComandoLogo() override;

    // 1B C6, thirty "X", the flag, nine "X".
    static QByteArray ComandoConfiguracao(char flag);
};
