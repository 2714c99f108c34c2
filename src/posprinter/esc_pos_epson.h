#pragma once

#include "pos_printer_class.h"

// The ESC/POS command language of thermal receipt printers (the ppEscPosEpson model).
class TEscPosEpson : public TPosPrinterClass {
public:
    explicit TEscPosEpson(TPosPrinter& posPrinter);

    QByteArray ComandoFonte(TPosTipoFonte tipo, bool ligar) override;
    QByteArray ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo) override;
    QByteArray ComandoQrCode(const QByteArray& codigo) override;
    QByteArray ComandoPaginaCodigo(TPosPaginaCodigo pagina) override;
    QByteArray ComandoGaveta(int numero) override;
    QByteArray ComandoLogo() override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& raster, int largura,
                                          int altura) override;
    QByteArray ComandoApagarLogo() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura,
                                              int altura) override;
    QByteArray ComandoConfiguraModoPagina() override;
    QByteArray ComandoPosicionaModoPagina(QPoint ponto) override;
    void LerStatus(TPosPrinterStatus& status) override;
    QString LerInfo() override;
    // Both key codes of a stored logo must lie in 32..126 (when KeyCode2 is not 0).
    virtual void ValidarCodigosLogo();
};

// Little-endian numbers for command parameters.
QByteArray Le16(int valor);
QByteArray Le32(qint64 valor);
// The ESC/POS barcode system letter of a barcode tag; 0 when the system has none.
char SistemaCodBarrasEscPos(const QByteArray& tag);
// Code 128 data with its subset prefix ({A, {B, {C; C packs digit pairs into bytes).
QByteArray DadosCode128EscPos(const QByteArray& tag, const QByteArray& codigo);
