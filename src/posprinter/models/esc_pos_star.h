#pragma once

#include "posprinter/models/esc_pos_epson.h"

// Star printers in ESC/POS mode (ppEscPosStar): code pages behind FS ., their own drawer
// command and status read.
class TEscPosStar : public TEscPosEpson {
public:
    explicit TEscPosStar(TPosImpressoraDoModelo& posPrinter);
    QByteArray ComandoPaginaCodigo(TPosPaginaCodigo pagina) override;
    QByteArray ComandoGaveta(int numero) override;
    void LerStatus(TPosPrinterStatus& status) override;
    QString LerInfo() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura,
                                              int altura) override;
};

// GS I 41, 42, 43, 44 into "Firmware", "Fabricante", "Modelo", "Serial" (stops at the first
// empty reply, leaving nothing); true when all four were read.
bool LerInfoGsI(TPosImpressoraDoModelo& impressora, QStringList& info);
