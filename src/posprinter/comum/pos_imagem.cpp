/*
 * Turns a picture into a one-bit raster for a receipt printer and slices it into print bands.
 * ImagemDeArteAscii and ImagemDeBmp both size an ImagemMono and fill it through liga, one bit per
 * dot, where a set bit prints black. Both give up when the picture exceeds kLarguraMaximaImagem or
 * kAlturaMaximaImagem. BandaDeColunas then reads the raster 24 rows at a time into column order.
 */
#include "pos_imagem.h"

#include <QList>

namespace {

// Dots are packed most significant bit first: x = 10 sets 0x20 in the row's second byte. Raster
// must already be sized, which both builders do before calling this.
void liga(ImagemMono& img, int x, int y) {
    img.Raster[y * img.BytesPorLinha() + x / 8] =
        static_cast<char>(img.Raster.at(y * img.BytesPorLinha() + x / 8) | (0x80 >> (x % 8)));
}

// Reads little-endian, as BMP stores its header numbers. Every header read lies inside the first
// 54 bytes that ImagemDeBmp checks.
quint32 le32(const QByteArray& b, int p) {
    return quint32(quint8(b[p])) | quint32(quint8(b[p + 1])) << 8 |
           quint32(quint8(b[p + 2])) << 16 | quint32(quint8(b[p + 3])) << 24;
}
quint16 le16(const QByteArray& b, int p) {
    return quint16(quint8(b[p]) | quint8(b[p + 1]) << 8);
}

}  // namespace

ImagemMono ImagemDeArteAscii(const QByteArray& texto) {
    QList<QByteArray> linhas;
    // Lines are trimmed and blank ones dropped, so leading spaces do not shift a line. The width
    // is the longest line, shorter lines stay white on the right, and only '1' prints black.
    for (QByteArray linha : texto.split('\n')) {
        linha = linha.trimmed();
        if (!linha.isEmpty()) {
            linhas << linha;
        }
    }
    ImagemMono img;
    qsizetype largura = 0;
    for (const auto& l : linhas) {
        largura = std::max(largura, l.size());
    }
    // Beyond what a receipt printer takes (the limits of a BMP too): no picture at all.
    if (largura > kLarguraMaximaImagem || linhas.size() > kAlturaMaximaImagem) {
        return img;
    }
    img.Altura = static_cast<int>(linhas.size());
    img.Largura = static_cast<int>(largura);
    img.Raster = QByteArray(qsizetype(img.BytesPorLinha()) * img.Altura, '\0');
    for (int y = 0; y < img.Altura; ++y) {
        for (int x = 0; x < linhas[y].size(); ++x) {
            if (linhas[y][x] == '1') {
                liga(img, x, y);
            }
        }
    }
    return img;
}

std::optional<ImagemMono> ImagemDeBmp(const QByteArray& bmp) {
    if (bmp.size() < 54 || !bmp.startsWith("BM")) {
        return std::nullopt;
    }
    // These are the offsets in the standard BMP file and info headers: data start 10, header size
    // 14, width 18, height 22, bits per pixel 28, compression 30 and colours used 46.
    const quint32 inicioDados = le32(bmp, 10);
    const quint32 tamanhoCabecalho = le32(bmp, 14);
    const qint64 largura = static_cast<qint32>(le32(bmp, 18));
    const qint64 alturaBruta = static_cast<qint32>(le32(bmp, 22));
    const int bits = le16(bmp, 28);
    const quint32 compressao = le32(bmp, 30);
    if (largura <= 0 || alturaBruta == 0 || compressao != 0 ||
        !(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32) ||
        largura > kLarguraMaximaImagem || std::abs(alturaBruta) > kAlturaMaximaImagem) {
        return std::nullopt;
    }
    // A negative height means rows are stored top to bottom. Otherwise the first stored row is the
    // bottom one.
    const bool deCimaParaBaixo = alturaBruta < 0;
    const int altura = static_cast<int>(std::abs(alturaBruta));
    // Each row is padded to 4 bytes: 10 dots at 1 bit take (10+31)/32*4 = 4 bytes. The check below
    // keeps every pixel read inside the file.
    const qint64 bytesLinha = ((qint64(largura) * bits + 31) / 32) * 4;
    if (qint64(inicioDados) + bytesLinha * altura > bmp.size()) {
        return std::nullopt;
    }
    // Palette entries as brightness, for the paletted formats.
    QList<int> paleta;
    // A colours-used count of 0 means the full 2^bits palette. Entries running past the end of the
    // file are left out.
    const int cores = bits <= 8 ? (le32(bmp, 46) ? int(le32(bmp, 46)) : 1 << bits) : 0;
    const qint64 inicioPaleta = 14 + qint64(tamanhoCabecalho);
    for (int i = 0; i < cores && inicioPaleta + 4 * i + 3 < bmp.size(); ++i) {
        const qint64 p = inicioPaleta + 4 * i;
        paleta << (quint8(bmp[p]) + quint8(bmp[p + 1]) + quint8(bmp[p + 2])) / 3;
    }
    ImagemMono img;
    img.Largura = largura;
    img.Altura = altura;
    img.Raster = QByteArray(img.BytesPorLinha() * altura, '\0');
    for (int y = 0; y < altura; ++y) {
        const qint64 linha = inicioDados + bytesLinha * (deCimaParaBaixo ? y : altura - 1 - y);
        for (int x = 0; x < largura; ++x) {
            int brilho = 255;
            if (bits >= 24) {
                const qint64 p = linha + qint64(x) * (bits / 8);
                brilho = (quint8(bmp[p]) + quint8(bmp[p + 1]) + quint8(bmp[p + 2])) / 3;
            } else {
                const qint64 bit = qint64(x) * bits;
                const int byte = quint8(bmp[linha + bit / 8]);
                // Pixels sit in the high bits of each byte first. At 4 bits, x = 3 is bit 12: byte
                // 1, shift 0, mask 0xF. An index with no palette entry counts as black if it is 0
                // and white otherwise.
                const int indice = (byte >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                brilho = indice < paleta.size() ? paleta[indice] : (indice ? 255 : 0);
            }
            if (brilho < 128) {
                liga(img, x, y);
            }
        }
    }
    return img;
}

// Each column gives three bytes, with the top of the 24 rows in the most significant bit of the
// first byte: row primeiraLinha + 10 sets 0x20 in the column's second byte. Rows past the bottom
// stay white, so the last band may be partly empty.
QByteArray BandaDeColunas(const ImagemMono& imagem, int primeiraLinha) {
    QByteArray banda(imagem.Largura * 3, '\0');
    for (int x = 0; x < imagem.Largura; ++x) {
        for (int k = 0; k < 24; ++k) {
            const int y = primeiraLinha + k;
            if (y >= imagem.Altura) {
                break;
            }
            const char byte = imagem.Raster.at(y * imagem.BytesPorLinha() + x / 8);
            if (byte & (0x80 >> (x % 8))) {
                banda[x * 3 + k / 8] =
                    static_cast<char>(banda.at(x * 3 + k / 8) | (0x80 >> (k % 8)));
            }
        }
    }
    return banda;
}
