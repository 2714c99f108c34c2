/*
 * Sets up a text-only printer on TPosPrinterClass, and only the constructor is defined. It fills
 * the font, spacing and condensed commands. It also lists as unsupported the barcode and QR tags,
 * together with the alignment, cut, logo, drawer, beep and <mp> tags.
 */
#include "esc_epson_p2.h"

TEscEpsonP2::TEscEpsonP2(TPosImpressoraDoModelo& posPrinter) : TPosPrinterClass(posPrinter) {
    ModeloStr = "EscEpsonP2";
    // The reset ends with the same byte as LigaCondensado, so a reset also sends the condensed
    // command.
    Cmd.Zera = Hex("1B 40 0F");
    Cmd.EspacoEntreLinhasPadrao = Hex("1B 32");
    Cmd.EspacoEntreLinhas = Hex("1B 30");
    Cmd.LigaNegrito = Hex("1B 47");
    Cmd.DesligaNegrito = Hex("1B 48");
    Cmd.LigaExpandido = Hex("1B 57 31");
    Cmd.DesligaExpandido = Hex("1B 57 30");
    Cmd.LigaSublinhado = Hex("1B 2D 01");
    Cmd.DesligaSublinhado = Hex("1B 2D 00");
    Cmd.LigaItalico = Hex("1B 34");
    Cmd.DesligaItalico = Hex("1B 35");
    Cmd.LigaCondensado = Hex("0F");
    Cmd.DesligaCondensado = Hex("12");
    // FonteNormal and FonteB repeat the condensed command and FonteA repeats the condensed-off
    // command, so selecting a font also switches condensed mode.
    Cmd.FonteNormal = Hex("0F");
    Cmd.FonteA = Hex("12");
    Cmd.FonteB = Hex("0F");
    TagsNaoSuportadas = QStringList{"<ean8>",         "<ean13>",
                                    "<std>",          "<inter>",
                                    "<code11>",       "<code39>",
                                    "<code93>",       "<code128>",
                                    "<upca>",         "<upce>",
                                    "<codabar>",      "<msi>",
                                    "<code128a>",     "<code128b>",
                                    "<code128c>",     "<qrcode>",
                                    "<ad>",           "<ae>",
                                    "<ce>",           "<in>",
                                    "</in>",          "</corte_parcial>",
                                    "</corte_total>", "<logo_imprimir>",
                                    "</abre_gaveta>", "<abre_gaveta>",
                                    "</beep>",        "<mp>"};
}
