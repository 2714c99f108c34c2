#pragma once

#include "posprinter/models/esc_pos_epson.h"

// Sunmi printers (ppEscSunmi): ESC/POS with font B in the font byte, code pages behind FS .,
// their own QR code; no stored logos.
class TEscSunmi : public TEscPosEpson {
public:
    explicit TEscSunmi(TPosImpressoraDoModelo& posPrinter);
    QByteArray ComandoQrCode(const QByteArray& codigo) override;
    QByteArray ComandoPaginaCodigo(TPosPaginaCodigo pagina) override;
    QByteArray ComandoFonte(TPosTipoFonte tipo, bool ligar) override;
    QString LerInfo() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura,
                                              int altura) override;
    QByteArray ComandoLogo() override { return {}; }
    QByteArray ComandoGravarLogoRasterStr(const QByteArray&, int, int) override { return {}; }
    QByteArray ComandoApagarLogo() override { return {}; }
};
