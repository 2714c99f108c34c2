#pragma once

#include <QByteArray>
#include <optional>

// A one-bit picture: rows of `Largura` pixels, most significant bit first, each row padded to
// whole bytes; a set bit is a printed (dark) dot.
// The largest picture the register prints, in dots.
constexpr int kLarguraMaximaImagem = 4096;
constexpr int kAlturaMaximaImagem = 8192;

struct ImagemMono {
    QByteArray Raster;
    int Largura = 0;
    int Altura = 0;
    int BytesPorLinha() const { return (Largura + 7) / 8; }
};

// A picture drawn in lines of "0" and "1" ("1" prints).
ImagemMono ImagemDeArteAscii(const QByteArray& texto);
// An uncompressed BMP file (1, 4, 8, 24 or 32 bits per pixel); dark pixels print. Nothing when
// the bytes are not such a file.
std::optional<ImagemMono> ImagemDeBmp(const QByteArray& bmp);
// The 24-dot vertical bands of ESC *: per band, per column, three bytes top to bottom.
QByteArray BandaDeColunas(const ImagemMono& imagem, int primeiraLinha);
