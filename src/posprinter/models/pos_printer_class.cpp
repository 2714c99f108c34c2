/*
 * Supplies the text-only defaults every model inherits. The parsing hooks do nothing, the tag
 * translators return false, barcodes and QR codes pass through as plain data, and page mode,
 * checks, logos and images give empty bytes. The font, line spacing and line feed builders read
 * the Cmd record, so a subclass that only fills Cmd in its constructor gets working commands
 * without overriding them. ComandoInicializa calls the virtual spacing and code page builders, so
 * overrides of those change it too.
 */
#include "pos_printer_class.h"

TPosPrinterClass::TPosPrinterClass(TPosImpressoraDoModelo& posPrinter) : PosPrinter(posPrinter) {}

void TPosPrinterClass::AntesDecodificar(QByteArray&) {}
void TPosPrinterClass::AdicionarBlocoResposta(const QByteArray&) {}
void TPosPrinterClass::DepoisDecodificar(QByteArray&) {}
// Returning false tells the caller the tag was not handled here.
bool TPosPrinterClass::TraduzirTag(const QByteArray&, QByteArray&) {
    return false;
}
bool TPosPrinterClass::TraduzirTagBloco(const QByteArray&, const QByteArray&, QByteArray&) {
    return false;
}
QByteArray TPosPrinterClass::ComandoCodBarras(const QByteArray&, const QByteArray& codigo) {
    return codigo;
}
QByteArray TPosPrinterClass::ComandoQrCode(const QByteArray& codigo) {
    return codigo;
}

QByteArray TPosPrinterClass::ComandoEspacoEntreLinhas(uint8_t espacos) {
    // Zero selects the default spacing. A nonzero value needs a spacing command, followed by the
    // count as one byte, e.g. 30 gives that command plus byte 30. A model without that command
    // gets nothing.
    if (espacos == 0) {
        return Cmd.EspacoEntreLinhasPadrao;
    }
    if (Cmd.EspacoEntreLinhas.isEmpty()) {
        return {};
    }
    return Cmd.EspacoEntreLinhas + QByteArray(1, static_cast<char>(espacos));
}

QByteArray TPosPrinterClass::ComandoPaginaCodigo(TPosPaginaCodigo) {
    return {};
}
QByteArray TPosPrinterClass::ComandoGaveta(int) {
    return {};
}

QByteArray TPosPrinterClass::ComandoInicializa() {
    // Reads the printer's current spacing and code page on each call, so later setting changes
    // show up in the next initialization.
    return ComandoEspacoEntreLinhas(PosPrinter.EspacoEntreLinhas) +
           ComandoPaginaCodigo(PosPrinter.PaginaDeCodigo);
}

QByteArray TPosPrinterClass::ComandoPuloLinhas(int linhas) {
    QByteArray bytes;
    for (int i = 0; i < linhas; ++i) {
        // Each line is a space followed by the line feed command. Zero or negative counts give an
        // empty result.
        bytes += ' ' + Cmd.PuloDeLinha;
    }
    return bytes;
}

QByteArray TPosPrinterClass::ComandoFonte(TPosTipoFonte tipo, bool ligar) {
    switch (tipo) {
        case TPosTipoFonte::ftCondensado:
            return ligar ? Cmd.LigaCondensado : Cmd.DesligaCondensado;
        case TPosTipoFonte::ftExpandido:
            return ligar ? Cmd.LigaExpandido : Cmd.DesligaExpandido;
        case TPosTipoFonte::ftNegrito:
            return ligar ? Cmd.LigaNegrito : Cmd.DesligaNegrito;
        case TPosTipoFonte::ftSublinhado:
            return ligar ? Cmd.LigaSublinhado : Cmd.DesligaSublinhado;
        case TPosTipoFonte::ftInvertido:
            return ligar ? Cmd.LigaInvertido : Cmd.DesligaInvertido;
        case TPosTipoFonte::ftItalico:
            return ligar ? Cmd.LigaItalico : Cmd.DesligaItalico;
        case TPosTipoFonte::ftFonteB:
            // Turning font B off means going back to font A.
            return ligar ? Cmd.FonteB : Cmd.FonteA;
        case TPosTipoFonte::ftAlturaDupla:
            return ligar ? Cmd.LigaAlturaDupla : Cmd.DesligaAlturaDupla;
        // ftNormal yields nothing, and so does any style whose record entry is empty.
        case TPosTipoFonte::ftNormal:
            break;
    }
    return {};
}

QByteArray TPosPrinterClass::ComandoConfiguraModoPagina() {
    return {};
}
QByteArray TPosPrinterClass::ComandoPosicionaModoPagina(QPoint) {
    return {};
}
QByteArray TPosPrinterClass::ComandoCarregaCheque() {
    return {};
}
QByteArray TPosPrinterClass::ComandoEjetarCheque() {
    return {};
}
void TPosPrinterClass::Configurar() {}
void TPosPrinterClass::LerStatus(TPosPrinterStatus&) {}
QString TPosPrinterClass::LerInfo() {
    return {};
}
QByteArray TPosPrinterClass::ComandoLerCMC7() {
    return {};
}
QByteArray TPosPrinterClass::LeituraCheque() {
    return {};
}
QByteArray TPosPrinterClass::ComandoImprimirImagemRasterStr(const QByteArray&, int, int) {
    return {};
}
QByteArray TPosPrinterClass::ComandoLogo() {
    return {};
}
QByteArray TPosPrinterClass::ComandoGravarLogoRasterStr(const QByteArray&, int, int) {
    return {};
}
QByteArray TPosPrinterClass::ComandoApagarLogo() {
    return {};
}
