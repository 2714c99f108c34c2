/*
 * Adapts ESC/POS for Diebold printers. The constructor replaces the expanded-off and italic
 * commands and the unsupported tags, and barcodes go through ComandoCodBarrasCode128SemPrefixo.
 * The QR code, logo and information overrides build their own bytes.
 */
#include "esc_diebold.h"

#include "posprinter/models/esc_bematech.h"

TEscDiebold::TEscDiebold(TPosImpressoraDoModelo& posPrinter) : TEscPosEpson(posPrinter) {
    ModeloStr = "EscDiebold";
    Cmd.DesligaExpandido = Hex("1B 21 00");
    Cmd.LigaItalico = Hex("1B 34");
    Cmd.DesligaItalico = Hex("1B 35");
    TagsNaoSuportadas = QStringList{"<msi>", "<code128c>"};
}

QByteArray TEscDiebold::ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo) {
    return ComandoCodBarrasCode128SemPrefixo(tag, codigo, PosPrinter.ConfigBarras);
}

QByteArray TEscDiebold::ComandoQrCode(const QByteArray& codigo) {
    const TPosConfigQRCode& q = PosPrinter.ConfigQRCode;
    // Wraps one QR function byte with its single parameter byte.
    auto funcao = [](char f, char valor) {
        return Hex("1B 28 6B 03 00 31") + QByteArray(1, f) + QByteArray(1, valor);
    };
    // Left alignment sends '0'; any other alignment sends '1'.
    const char alinhamento = PosPrinter.Alinhamento == TPosTipoAlinhamento::alEsquerda ? '0' : '1';
    // Alignment, module width and error level ('0' plus the level) are set before the store, whose
    // length adds 3 for the 31 50 30 header; the final function prints the stored code.
    return funcao(0x42, alinhamento) + funcao(0x43, static_cast<char>(q.LarguraModulo())) +
           funcao(0x45, static_cast<char>('0' + q.ErrorLevel())) + Hex("1B 28 6B") +
           Le16(static_cast<int>(codigo.size()) + 3) + Hex("31 50 30") + codigo +
           Hex("1B 28 6B 03 00 31 51 30");
}

QString TEscDiebold::LerInfo() {
    // Only the manufacturer line is reported; nothing is requested from the printer.
    Info = QStringList{"Fabricante=Diebold"};
    return Info.join("\n");
}

QByteArray TEscDiebold::ComandoLogo() {
    // The logo number is capped at 9 and sent as a raw byte.
    const int n = std::min(NumeroDosCodigosLogo(PosPrinter.ConfigLogo, 0), 9);
    return Hex("1D 30 39") + QByteArray(1, static_cast<char>(n));
}
