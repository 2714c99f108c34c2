/*
 * Gives the display names of the model, code-page and status enumerations in ordinal order, and
 * converts spaced hexadecimal text into command bytes.
 */
#include "pos_printer_tipos.h"

const QStringList& NomesModelos() {
    static const QStringList nomes{"ppTexto",      "ppEscPosEpson", "ppEscBematech", "ppEscDaruma",
                                   "ppEscVox",     "ppEscDiebold",  "ppEscEpsonP2",  "ppCustomPos",
                                   "ppEscPosStar", "ppEscZJiang",   "ppEscGPrinter", "ppEscDatecs",
                                   "ppEscSunmi",   "ppExterno"};
    return nomes;
}

const QStringList& NomesPaginasCodigo() {
    static const QStringList nomes{"pcNone", "pc437",  "pc850", "pc852",
                                   "pc860",  "pcUTF8", "pc1252"};
    return nomes;
}

QString NomeStatus(TPosTipoStatus status) {
    static const char* nomes[] = {
        "stErro",       "stApenasEscrita",  "stPoucoPapel",  "stSemPapel",    "stGavetaAberta",
        "stImprimindo", "stOffLine",        "stTampaAberta", "stErroLeitura", "stSlip",
        "stMICR",       "stAguardandoSlip", "stTOF",         "stBOF"};
    // The array is indexed by the enumerator's ordinal, so its 14 entries must stay in the order
    // of TPosTipoStatus.
    return QString::fromLatin1(nomes[static_cast<int>(status)]);
}

QByteArray Hex(const char* texto) {
    // The spaces are removed before decoding: "1B 40" becomes the two bytes 0x1B 0x40.
    return QByteArray::fromHex(QByteArray(texto).replace(' ', ""));
}
