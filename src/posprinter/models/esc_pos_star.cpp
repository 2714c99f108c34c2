/*
 * Adapts the Epson ESC/POS model to Star printers. The constructor swaps the model name and the
 * beep bytes, and the code page command gets a prefix ahead of the Epson one. The drawer, status
 * and info calls talk to the printer through PosPrinter, mostly with one-byte TxRx replies.
 * LerInfoGsI is also used by the Sunmi model.
 */
#include "esc_pos_star.h"

TEscPosStar::TEscPosStar(TPosImpressoraDoModelo& posPrinter) : TEscPosEpson(posPrinter) {
    ModeloStr = "EscPosStar";
    Cmd.Beep = Hex("1B 1D 07 01 02 05");
}

QByteArray TEscPosStar::ComandoPaginaCodigo(TPosPaginaCodigo pagina) {
    return Hex("1C 2E") + TEscPosEpson::ComandoPaginaCodigo(pagina);
}

// The drawer number is ignored, so every drawer gets the same bytes. The last byte is TempoOFF
// divided by 31 with integer division, e.g. 200 gives 6.
QByteArray TEscPosStar::ComandoGaveta(int) {
    const TPosConfigGaveta& g = PosPrinter.ConfigGaveta;
    QByteArray r = Hex("10 14 01");
    r += static_cast<char>(g.SinalInvertido ? 1 : 0);
    r += static_cast<char>(g.TempoOFF / 31);
    return r;
}

void TEscPosStar::LerStatus(TPosPrinterStatus& status) {
    try {
        // Ativar comes first so both queries have an open port. An empty reply adds no flag.
        // Example: a first reply of 0x04 sets only stSemPapel.
        PosPrinter.Ativar();
        QByteArray r = PosPrinter.TxRx(Hex("1D 72 01"), 1);
        if (!r.isEmpty()) {
            const int b = static_cast<quint8>(r.at(0));
            if (b & 0x03)
                status.Inclui(TPosTipoStatus::stPoucoPapel);
            if (b & 0x0C)
                status.Inclui(TPosTipoStatus::stSemPapel);
        }
        r = PosPrinter.TxRx(Hex("1D 72 02"), 1);
        if (!r.isEmpty() && (static_cast<quint8>(r.at(0)) & 0x01)) {
            status.Inclui(TPosTipoStatus::stGavetaAberta);
        }
    } catch (const std::exception&) {
        status.Inclui(TPosTipoStatus::stErroLeitura);
    }
}

bool LerInfoGsI(TPosImpressoraDoModelo& impressora, QStringList& info) {
    const std::pair<const char*, const char*> pedidos[] = {{"1D 49 41", "Firmware"},
                                                           {"1D 49 42", "Fabricante"},
                                                           {"1D 49 43", "Modelo"},
                                                           {"1D 49 44", "Serial"}};
    for (const auto& [pedido, nome] : pedidos) {
        const qsizetype antes = info.size();
        GuardaInfo(info, nome, impressora.TxRx(Hex(pedido), 0, 0, true));
        // Only an empty Firmware reply aborts. When GuardaInfo adds nothing for a later request,
        // that name is just left out and the loop goes on.
        if (info.size() == antes && qstrcmp(nome, "Firmware") == 0) {
            info.clear();  // no firmware reply: the printer does not know GS I
            return false;
        }
    }
    return true;
}

QString TEscPosStar::LerInfo() {
    Info.clear();
    if (!LerInfoGsI(PosPrinter, Info)) {
        return {};
    }
    const QByteArray recursos = PosPrinter.TxRx(Hex("1D 49 32"), 1);
    // An empty reply counts as 0, so every flag reads 0. For example, 0x0A gives Guilhotina=1 from
    // bit 1 and Cheque=1 from bit 3.
    const int r = recursos.isEmpty() ? 0 : static_cast<quint8>(recursos.at(0));
    Info << QString("Guilhotina=%1").arg((r >> 1) & 1) << QString("Cheque=%1").arg((r >> 3) & 1)
         << QString(" MICR=%1").arg((r >> 3) & 1);
    return Info.join("\n");
}

QByteArray TEscPosStar::ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura,
                                                       int altura) {
    return ImagemEmBandas(raster, largura, altura,
                          ComandoEspacoEntreLinhas(PosPrinter.EspacoEntreLinhas), false);
}
