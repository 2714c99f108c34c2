/*
 * Turns dot predicates, barcodes and QR codes into black-on-white QImages at the printer's dot
 * scale. ImagemDePontos is the common painter. CodigoDeBarras and QrCode encode with zint and
 * qrencode, then read the encoded modules through a lambda that widens each module to several
 * dots.
 */
#include "simbolos.h"

#include <qrencode.h>
#include <zint.h>

#include <algorithm>

QImage ImagemDePontos(int largura, int altura, const std::function<bool(int, int)>& ponto) {
    // A zero or negative size still gives a 1x1 white image, and the loops then draw nothing.
    QImage img(std::max(largura, 1), std::max(altura, 1), QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < altura; ++y) {
        for (int x = 0; x < largura; ++x) {
            if (ponto(x, y)) {
                img.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    }
    return img;
}

namespace {

// The function A numbers 0-6 and their function B forms 65-71 share a symbology, with 2, 3, 67 and
// 68 all EAN; 72 is CODE93, and every other value, 73 included, is CODE128.
int simbologiaDe(int m) {
    switch (m) {
        case 0:
        case 65:
            return BARCODE_UPCA;
        case 1:
        case 66:
            return BARCODE_UPCE;
        case 2:
        case 67:
        case 3:
        case 68:
            return BARCODE_EANX;
        case 4:
        case 69:
            return BARCODE_CODE39;
        case 5:
        case 70:
            return BARCODE_C25INTER;
        case 6:
        case 71:
            return BARCODE_CODABAR;
        case 72:
            return BARCODE_CODE93;
        default:
            return BARCODE_CODE128;
    }
}

}  // namespace

CodigoDesenhado CodigoDeBarras(int m, QByteArray dados, int larguraModulo, int altura) {
    const int simbologia = simbologiaDe(m);
    // A CODE128 payload that begins with '{' and a set letter loses those two bytes. For set C
    // each byte becomes its two-digit decimal, so bytes 12 and 5 become "1205".
    if (simbologia == BARCODE_CODE128 && dados.startsWith('{') && dados.size() >= 2) {
        const char conjunto = dados[1];
        dados.remove(0, 2);
        if (conjunto == 'C') {  // pairs of digits sent as bytes
            QByteArray digitos;
            for (char c : dados) {
                digitos += QByteArray::number(static_cast<quint8>(c)).rightJustified(2, '0');
            }
            dados = digitos;
        }
    }
    // The text is the processed data, kept even when encoding fails.
    CodigoDesenhado desenho{QImage(), dados};
    zint_symbol* s = ZBarcode_Create();
    s->symbology = simbologia;
    s->show_hrt = 0;
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(dados.constData()),
                        static_cast<int>(dados.size())) < ZINT_ERROR) {
        const int w = std::clamp(larguraModulo, 1, 6);
        const int modulos = s->width;
        // Row 0 of zint's bit rows holds the linear code, and bit col&7 of byte col>>3 is module
        // col. Each module is w dots wide, so 30 modules at w 2 make 60 dots.
        desenho.barras = ImagemDePontos(modulos * w, altura, [s, w](int x, int) {
            const int col = x / w;
            return ((s->encoded_data[0][col >> 3] >> (col & 7)) & 1) != 0;
        });
    }
    // The symbol is freed only after the image is built, because the lambda reads its data.
    ZBarcode_Delete(s);
    return desenho;
}

QImage QrCode(const QByteArray& dados, int nivel, int modulo) {
    static const QRecLevel niveis[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    // Version 0 lets qrencode choose the smallest size that fits; the level is held to 0-3 before
    // it indexes niveis.
    QRcode* qr = QRcode_encodeData(static_cast<int>(dados.size()),
                                   reinterpret_cast<const unsigned char*>(dados.constData()), 0,
                                   niveis[std::clamp(nivel, 0, 3)]);
    if (!qr) {
        return QImage();
    }
    const int m = std::clamp(modulo, 1, 16);
    const int lado = qr->width;
    QImage modulos = ImagemDePontos(lado * m, lado * m, [qr, m, lado](int x, int y) {
        // Bit 0 of each module byte marks a dark module; dot x, y maps back to module x/m, y/m.
        return (qr->data[(y / m) * lado + (x / m)] & 1) != 0;
    });
    QRcode_free(qr);
    return modulos;
}
