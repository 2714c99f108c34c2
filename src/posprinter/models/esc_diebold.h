#pragma once

#include "posprinter/models/esc_pos_epson.h"

// Diebold printers (ppEscDiebold): ESC/POS with italics, Code 128 without the subset prefix,
// their own QR code and logo commands.
class TEscDiebold : public TEscPosEpson {
public:
    explicit TEscDiebold(TPosImpressoraDoModelo& posPrinter);
    QByteArray ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo) override;
    QByteArray ComandoQrCode(const QByteArray& codigo) override;
    QString LerInfo() override;
    QByteArray ComandoLogo() override;
};
