#pragma once

#include "posprinter/models/pos_printer_class.h"

// Bematech printers (ppEscBematech): their own command record, Code 128 without the subset
// prefix, their QR code, code pages, drawer, initialisation, status and information reads.
class TEscBematech : public TPosPrinterClass {
public:
    explicit TEscBematech(TPosImpressoraDoModelo& posPrinter);

    QByteArray ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo) override;
    QByteArray ComandoQrCode(const QByteArray& codigo) override;
    QByteArray ComandoPaginaCodigo(TPosPaginaCodigo pagina) override;
    QByteArray ComandoGaveta(int numero) override;
    QByteArray ComandoInicializa() override;
    void LerStatus(TPosPrinterStatus& status) override;
    QString LerInfo() override;
    QByteArray ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura,
                                              int altura) override;
    QByteArray ComandoLogo() override;
    QByteArray ComandoGravarLogoRasterStr(const QByteArray& raster, int largura,
                                          int altura) override;
    QByteArray ComandoApagarLogo() override;

protected:
    // t of the drawer pulse: the longer of the on and off times.
    int tempoGaveta() const;
};

// The ESC/POS barcode with every Code 128 built as "<code128>" and without its subset prefix.
QByteArray ComandoCodBarrasCode128SemPrefixo(const QByteArray& tag, const QByteArray& codigo,
                                             const TPosConfigBarras& config);
// The two key-code characters read together as a decimal number; `padrao` when they are not.
int NumeroDosCodigosLogo(const TPosConfigLogo& logo, int padrao);
