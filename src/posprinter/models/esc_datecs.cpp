/*
 * Adapts the ESC/POS model for Datecs printers. It keeps the base commands but uses a single-byte
 * beep, builds its own QR code sequence, reads model, firmware and serial with its own requests,
 * and checks logo key codes through ExigeChavesLogoUmZero.
 */
#include "esc_datecs.h"

#include "posprinter/models/esc_custom_pos.h"

TEscDatecs::TEscDatecs(TPosImpressoraDoModelo& posPrinter) : TEscPosEpson(posPrinter) {
    ModeloStr = "EscDatecs";
    Cmd.Beep = Hex("07");
}

QByteArray TEscDatecs::ComandoQrCode(const QByteArray& codigo) {
    const TPosConfigQRCode& q = PosPrinter.ConfigQRCode;
    QByteArray r = Hex("1D 53 00 1D 51 06");
    // The module width is capped at 14 and error levels 0..3 go out as 1..4; the length counts
    // only the code.
    r += static_cast<char>(std::min(q.LarguraModulo(), 14));
    r += static_cast<char>(q.ErrorLevel() + 1);
    return r + Le16(static_cast<int>(codigo.size())) + codigo;
}

QString TEscDatecs::LerInfo() {
    Info = QStringList{"Fabricante=Datecs"};
    const QByteArray r = PosPrinter.TxRx(Hex("1B 5A"), 0);
    // The reply is split by position: the first 22 bytes are the model and the next 3 the
    // firmware, each trimmed and skipped when empty.
    const QByteArray firmware = r.mid(22, 3).trimmed();
    const QByteArray modelo = r.left(22).trimmed();
    if (!firmware.isEmpty()) {
        Info << "Firmware=" + QString::fromLatin1(firmware);
    }
    if (!modelo.isEmpty()) {
        Info << "Modelo=" + QString::fromLatin1(modelo);
    }
    // A failed serial request is ignored, so the other lines are still returned.
    try {
        GuardaInfo(Info, "Serial", PosPrinter.TxRx(Hex("1B 4E"), 0));
    } catch (const std::exception&) {
    }
    Info << "Guilhotina=0";
    return Info.join("\n");
}

void TEscDatecs::ValidarCodigosLogo() {
    ExigeChavesLogoUmZero(PosPrinter.ConfigLogo, ModeloStr);
}
