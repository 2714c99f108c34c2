#pragma once

#include "posprinter/models/pos_printer_class.h"

// The ESC/POS command language of thermal receipt printers (the ppEscPosEpson model).
class TEscPosEpson : public TPosPrinterClass {
public:
    explicit TEscPosEpson(TPosImpressoraDoModelo& posPrinter);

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

protected:
    // The ESC ! byte for the component's font with one attribute switched (see
    // ComandoFonteComposta); the component records the change afterwards.
    QByteArray FonteComposta(TPosTipoFonte tipo, bool ligar, bool italicoNoBit6, bool fonteBNoBit0);
};

// Builders shared with the models that speak dialects of ESC/POS.

// GS w / GS h / GS H / GS k with the barcode settings; the code itself when the tag has no
// ESC/POS system.
QByteArray ComandoCodBarrasEscPos(const QByteArray& tag, const QByteArray& codigo,
                                  const TPosConfigBarras& config);
// One ESC ! byte stating condensed (bit 0, also for font B when `fonteBNoBit0`), bold, double
// height, expanded and underline, italic in bit 6 when `italicoNoBit6`; followed by
// cmd.LigaInvertido when inverted and, unless italic is in bit 6, cmd.LigaItalico when italic.
QByteArray ComandoFonteComposta(TPosFonte fonte, const TPosComandos& cmd, bool italicoNoBit6,
                                bool fonteBNoBit0);
// ESC * bit-image bands of 24 dots (ESC 3 16 first, `espacoFinal` at the end), each band
// followed by a line feed when `quebraPorBanda`.
QByteArray ImagemEmBandas(const QByteArray& raster, int largura, int altura,
                          const QByteArray& espacoFinal, bool quebraPorBanda);
// FS q: one stored NV bit image in columns of 8 dots (an empty image deletes).
QByteArray GravaLogoFsQ(const QByteArray& raster, int largura, int altura);
// FS p n m: print the stored image n with the magnification of the logo settings.
QByteArray ImprimeLogoFsP(int n, const TPosConfigLogo& logo);
// A reply of an information read: trimmed, without a leading ":" or "_".
QByteArray LimpaRespostaInfo(QByteArray resposta);
// Adds "nome=value" to the information lines; an empty reply adds nothing.
void GuardaInfo(QStringList& info, const QString& nome, const QByteArray& resposta);

// Little-endian numbers for command parameters.
QByteArray Le16(int valor);
QByteArray Le32(qint64 valor);
// The ESC/POS barcode system letter of a barcode tag; 0 when the system has none.
char SistemaCodBarrasEscPos(const QByteArray& tag);
// Code 128 data with its subset prefix ({A, {B, {C; C packs digit pairs into bytes).
QByteArray DadosCode128EscPos(const QByteArray& tag, const QByteArray& codigo);
