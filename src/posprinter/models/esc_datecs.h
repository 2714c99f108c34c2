#pragma once

#include "posprinter/models/esc_pos_epson.h"

// Datecs printers (ppEscDatecs): ESC/POS with their own beep, QR code and information read.
class TEscDatecs : public TEscPosEpson {
public:
    explicit TEscDatecs(TPosImpressoraDoModelo& posPrinter);
    QByteArray ComandoQrCode(const QByteArray& codigo) override;
    QString LerInfo() override;
    void ValidarCodigosLogo() override;
};
