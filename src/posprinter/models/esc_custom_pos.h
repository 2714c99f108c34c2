#pragma once

#include "posprinter/models/esc_pos_epson.h"

// Custom printers (ppCustomPos): ESC/POS without page mode, beep and condensed commands, italics
// in the font byte, their own QR code and information read.
class TEscCustomPos : public TEscPosEpson {
public:
    explicit TEscCustomPos(TPosImpressoraDoModelo& posPrinter);
    QByteArray ComandoQrCode(const QByteArray& codigo) override;
    QByteArray ComandoFonte(TPosTipoFonte tipo, bool ligar) override;
    QByteArray ComandoConfiguraModoPagina() override { return {}; }
    QString LerInfo() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura,
                                              int altura) override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& raster, int largura,
                                          int altura) override;
    QByteArray ComandoApagarLogo() override;
    void ValidarCodigosLogo() override;
};

// The ten page-mode tags, unsupported by several models.
const QStringList& TagsModoPagina();
// Models whose stored logos only take KeyCode1 = 1 and KeyCode2 = 0.
void ExigeChavesLogoUmZero(const TPosConfigLogo& logo, const QString& nome);
