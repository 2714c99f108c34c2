#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

// The symbols of a receipt drawn as the printer's dots: pictures of bits, barcodes (zint) and
// QR codes (qrencode).

// A white picture with the dots that `ponto(x, y)` says are black.
QImage ImagemDePontos(int largura, int altura, const std::function<bool(int, int)>& ponto);

// The barcode of GS k system `m` (function A 0-6 or B 65-73), modules `larguraModulo` dots wide
// (1 to 6) and `altura` dots high; a null picture when the data are no such code. `texto` is
// what the printer writes under it (CODE128 code set C's byte pairs as their digits).
struct CodigoDesenhado {
    QImage barras;
    QByteArray texto;
};
CodigoDesenhado CodigoDeBarras(int m, QByteArray dados, int larguraModulo, int altura);

// The QR code of `dados` with error level 0-3 (L, M, Q, H) and modules `modulo` dots wide
// (1 to 16); a null picture when the data do not fit.
QImage QrCode(const QByteArray& dados, int nivel, int modulo);
