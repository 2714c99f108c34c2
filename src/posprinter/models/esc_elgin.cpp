/*
 * Adapts the Bematech dialect for Elgin printers, overriding the QR code, drawer and status
 * commands. LetraNivelErroQr is a free function that turns QR error levels into letters.
 */
#include "esc_elgin.h"

TEscElgin::TEscElgin(TPosImpressoraDoModelo& posPrinter) : TEscBematech(posPrinter) {
    ModeloStr = "EscElgin";
}

char LetraNivelErroQr(int nivel) {
    static const char letras[] = {'L', 'M', 'Q', 'H'};
    // Out-of-range levels are clamped, so 5 gives 'H' and -1 gives 'L'.
    return letras[std::clamp(nivel, 0, 3)];
}

QByteArray TEscElgin::ComandoQrCode(const QByteArray& codigo) {
    const TPosConfigQRCode& q = PosPrinter.ConfigQRCode;
    // The module width and the QR type go out as raw bytes, and the data is closed by a NUL.
    QByteArray r = Hex("1D 6F 00");
    r += static_cast<char>(q.LarguraModulo());
    r += '\0';
    r += static_cast<char>(q.Tipo());
    r += Hex("1D 6B 0B");
    r += LetraNivelErroQr(q.ErrorLevel());
    r += Hex("41 2C") + codigo + QByteArray(1, '\0');
    return r;
}

QByteArray TEscElgin::ComandoGaveta(int) {
    // The drawer number is ignored; only the pulse time from tempoGaveta varies.
    return Hex("1B 76 6E") + QByteArray(1, static_cast<char>(tempoGaveta()));
}

void TEscElgin::LerStatus(TPosPrinterStatus& status) {
    try {
        const QByteArray r = PosPrinter.TxRx(Hex("05"), 1);
        // When there is no reply, the status is left unchanged.
        if (r.isEmpty()) {
            return;
        }
        const int b = static_cast<quint8>(r.at(0));
        // Bits 0 and 3 are inverted: clear means offline and cover open.
        if (!(b & 0x01))
            status.Inclui(TPosTipoStatus::stOffLine);
        if (b & 0x02)
            status.Inclui(TPosTipoStatus::stSemPapel);
        if (b & 0x04)
            status.Inclui(TPosTipoStatus::stGavetaAberta);
        if (!(b & 0x08))
            status.Inclui(TPosTipoStatus::stTampaAberta);
        if (b & 0x10)
            status.Inclui(TPosTipoStatus::stPoucoPapel);
    } catch (const std::exception&) {
        status.Inclui(TPosTipoStatus::stErroLeitura);
    }
}
