#pragma once

#include "posprinter/models/esc_pos_epson.h"

// ZJiang printers (ppEscZJiang): ESC/POS without page mode, their own QR code.
class TEscZJiang : public TEscPosEpson {
public:
    explicit TEscZJiang(TPosImpressoraDoModelo& posPrinter);
    QByteArray ComandoQrCode(const QByteArray& codigo) override;
    void ValidarCodigosLogo() override;
};
