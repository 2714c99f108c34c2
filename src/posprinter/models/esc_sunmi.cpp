#include "esc_sunmi.h"

#include "posprinter/comum/pos_resposta.h"
#include "posprinter/models/esc_pos_star.h"

TEscSunmi::TEscSunmi(TPosImpressoraDoModelo& posPrinter) : TEscPosEpson(posPrinter) {
    ModeloStr = "EscSunmi";
    // The reset is followed by the font A command, so each reset also returns to font A.
    Cmd.Zera = Hex("1B 40") + Cmd.FonteA;
    Cmd.Beep = Hex("1B 1D 07 31 02 05");
    Cmd.LigaCondensado.clear();
    Cmd.DesligaCondensado.clear();
    TagsNaoSuportadas = QStringList{"<msi>",      "<i>",        "</i>",          "</logo>",
                                    "<logo_kc1>", "<logo_kc2>", "<logo_fatorx>", "<logo_fatory>"};
}

QByteArray TEscSunmi::ComandoQrCode(const QByteArray& codigo) {
    const TPosConfigQRCode& q = PosPrinter.ConfigQRCode;
    // The module width goes as a raw byte and the error level as an ASCII digit ('0' + 1 gives
    // '1'). The length field is the code size plus 3 for the three bytes ahead of the data, e.g.
    // 20 bytes of code give 23.
    return Hex("1D 28 6B 04 00 31 41 00 00") + Hex("1D 28 6B 03 00 31 43") +
           QByteArray(1, static_cast<char>(q.LarguraModulo())) + Hex("1D 28 6B 03 00 31 45") +
           QByteArray(1, static_cast<char>('0' + q.ErrorLevel())) + Hex("1D 28 6B") +
           Le16(static_cast<int>(codigo.size()) + 3) + Hex("31 50 30") + codigo +
           Hex("1D 28 6B 03 00 31 51 30");
}

QByteArray TEscSunmi::ComandoPaginaCodigo(TPosPaginaCodigo pagina) {
    return Hex("1C 2E") + TEscPosEpson::ComandoPaginaCodigo(pagina);
}

QByteArray TEscSunmi::ComandoFonte(TPosTipoFonte tipo, bool ligar) {
    switch (tipo) {
        case TPosTipoFonte::ftCondensado:
        case TPosTipoFonte::ftExpandido:
        case TPosTipoFonte::ftNegrito:
        case TPosTipoFonte::ftSublinhado:
        case TPosTipoFonte::ftItalico:
        case TPosTipoFonte::ftFonteB:
        case TPosTipoFonte::ftAlturaDupla:
            // Each listed style goes through FonteComposta, while ftInvertido and ftNormal fall
            // through to the Epson builder.
            return FonteComposta(tipo, ligar, true, true);
        default:
            return TEscPosEpson::ComandoFonte(tipo, ligar);
    }
}

QString TEscSunmi::LerInfo() {
    Info.clear();
    if (!LerInfoGsI(PosPrinter, Info)) {
        return {};
    }
    // Guilhotina is 1 only when the Fabricante value contains "sunmi" and the Modelo value
    // contains "nt", both compared in lower case.
    const bool guilhotina = ValorInfo(Info, "Fabricante").toLower().contains("sunmi") &&
                            ValorInfo(Info, "Modelo").toLower().contains("nt");
    Info << QString("Guilhotina=%1").arg(guilhotina ? 1 : 0);
    return Info.join("\n");
}

QByteArray TEscSunmi::ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura,
                                                     int altura) {
    return ImagemEmBandas(raster, largura, altura,
                          ComandoEspacoEntreLinhas(PosPrinter.EspacoEntreLinhas), false);
}
