#pragma once

#include "posprinter/models/esc_bematech.h"

// Elgin printers (ppEscVox): Bematech's dialect with their own QR code, drawer and status read.
class TEscElgin : public TEscBematech {
public:
    explicit TEscElgin(TPosImpressoraDoModelo& posPrinter);
    QByteArray ComandoQrCode(const QByteArray& codigo) override;
    QByteArray ComandoGaveta(int numero) override;
    void LerStatus(TPosPrinterStatus& status) override;
};

// "L", "M", "Q", "H" for error levels 0 to 3.
char LetraNivelErroQr(int nivel);
