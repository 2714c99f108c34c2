#pragma once

#include "posprinter/comum/pos_printer_tipos.h"

#include <QByteArray>
#include <QImage>

// The receipt preview: the ESC/POS bytes of a job drawn as the paper would come out of the
// printer. Text in the job's code page, bold, underline, double width and height, alignment,
// line spacing and feeds; barcodes and QR codes as bars and modules; raster and column images;
// the cut as a dashed line. Commands of no visible effect (drawer, status, beep) are skipped.
struct OpcoesPrevia {
    int LarguraPontos = 576;  // 80 mm paper; 384 for 58 mm
    TPosPaginaCodigo Pagina = TPosPaginaCodigo::pc850;

    // 576 dots for 48 columns of 12 dots, 384 for 32; other counts at 12 dots a column.
    static int LarguraDeColunas(int colunas);
};

QImage DesenhaCupom(const QByteArray& bytes, const OpcoesPrevia& opcoes = {});
