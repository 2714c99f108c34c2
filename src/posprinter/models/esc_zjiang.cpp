/*
 * Adapts the Epson ESC/POS model to ZJiang printers: the constructor sets the cut and beep, clears
 * the page-mode commands and marks their tags unsupported, and the QR code gets its own layout.
 */
#include "esc_zjiang.h"

#include "posprinter/models/esc_custom_pos.h"
#include "posprinter/models/esc_elgin.h"

TEscZJiang::TEscZJiang(TPosImpressoraDoModelo& posPrinter) : TEscPosEpson(posPrinter) {
    ModeloStr = "EscZJiang";
    Cmd.CorteTotal = Hex("1D 56 01");
    Cmd.Beep = Hex("1B 42 01 03");
    Cmd.LigaModoPagina.clear();
    Cmd.DesligaModoPagina.clear();
    Cmd.ImprimePagina.clear();
    TagsNaoSuportadas = QStringList{"<msi>", "<i>", "</i>"} + TagsModoPagina();
}

QByteArray TEscZJiang::ComandoQrCode(const QByteArray& codigo) {
    const TPosConfigQRCode& q = PosPrinter.ConfigQRCode;
    QByteArray r = Hex("1B 5A 00");
    r += LetraNivelErroQr(q.ErrorLevel());
    // Module width is capped at 8, and the length field covers only the code itself.
    r += static_cast<char>(std::min(q.LarguraModulo(), 8));
    return r + Le16(static_cast<int>(codigo.size())) + codigo;
}

void TEscZJiang::ValidarCodigosLogo() {
    ExigeChavesLogoUmZero(PosPrinter.ConfigLogo, ModeloStr);
}
