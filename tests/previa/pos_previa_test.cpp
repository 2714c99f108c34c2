/*
 * Checks DesenhaCupom, which draws an ESC/POS byte stream as an image of the printed receipt, by
 * measuring ink on the result instead of comparing it with a stored picture. The helpers count
 * dark pixels per row or rectangle and group inked rows into runs. With them each test checks, in
 * dots, widths, line steps, alignment, cuts, QR codes, barcodes, raster images and code pages.
 */
#include "previa/pos_previa.h"
#include "support/impressora_teste.h"

#include <gtest/gtest.h>
#include <QImage>

namespace {

bool preto(const QImage& img, int x, int y) {
    // A pixel counts as ink when its grey level is below 128, half of the 0 to 255 range.
    return qGray(img.pixel(x, y)) < 128;
}
int pretosNaLinha(const QImage& img, int y) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x) {
        n += preto(img, x, y);
    }
    return n;
}
// Counts ink in rows y0 to y1 - 1 and columns x0 to x1 - 1; an x1 of -1 means the full width.
int pretosNaFaixa(const QImage& img, int y0, int y1, int x0 = 0, int x1 = -1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < (x1 < 0 ? img.width() : x1); ++x) {
            n += preto(img, x, y);
        }
    }
    return n;
}
// The rows that hold ink, as [first, last] runs.
std::vector<std::pair<int, int>> faixasComTinta(const QImage& img) {
    std::vector<std::pair<int, int>> faixas;
    for (int y = 0; y < img.height(); ++y) {
        if (pretosNaLinha(img, y) > 0) {
            // A row that does not follow the previous run starts a new one; ink on rows 3, 4 and
            // 7, for example, gives {3,4} and {7,7}.
            if (faixas.empty() || faixas.back().second != y - 1) {
                faixas.push_back({y, y});
            } else {
                faixas.back().second = y;
            }
        }
    }
    return faixas;
}

TEST(DesenhaCupom, WidthFollowsThePaper) {
    // The default paper is 576 dots wide, the width of 48 columns; 32 columns give 384, so each
    // column is 12 dots.
    EXPECT_EQ(DesenhaCupom("ABC\n").width(), 576);
    OpcoesPrevia estreito;
    estreito.LarguraPontos = OpcoesPrevia::LarguraDeColunas(32);
    EXPECT_EQ(DesenhaCupom("ABC\n", estreito).width(), 384);
    EXPECT_EQ(OpcoesPrevia::LarguraDeColunas(48), 576);
}

TEST(DesenhaCupom, LinesGoDownByTheSpacingAndFeeds) {
    const QImage duas = DesenhaCupom("X\nX\n");
    const auto f = faixasComTinta(duas);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].first - f[0].first, 30);  // ESC 2: the default spacing
    const QImage comFeed = DesenhaCupom("X\n" + H("1B 64 03") + "X\n");  // ESC d 3
    const auto g = faixasComTinta(comFeed);
    ASSERT_EQ(g.size(), 2u);
    // ESC d 3 feeds three more lines of 30 dots after the first line's own 30, so the two lines
    // start 120 dots apart.
    EXPECT_EQ(g[1].first - g[0].first, 30 + 3 * 30);
    const QImage espaco = DesenhaCupom(H("1B 33 50") + "X\nX\n");  // ESC 3 80
    const auto h = faixasComTinta(espaco);
    // ESC 3 with 0x50 sets the spacing to 80 dots.
    EXPECT_EQ(h[1].first - h[0].first, 80);
}

TEST(DesenhaCupom, BoldIsDarkerAndAlignmentMovesTheText) {
    const QImage normal = DesenhaCupom("MMMMMMMM\n");
    const QImage negrito = DesenhaCupom(H("1B 45 01") + "MMMMMMMM\n");
    // Bold must add more than a tenth more ink than the same text at normal weight.
    EXPECT_GT(pretosNaFaixa(negrito, 0, negrito.height()),
              pretosNaFaixa(normal, 0, normal.height()) * 11 / 10);
    const QImage direita = DesenhaCupom(H("1B 61 02") + "M\n");
    // ESC a 2 aligns right: there is no ink in the first 500 columns and some after them.
    EXPECT_EQ(pretosNaFaixa(direita, 0, direita.height(), 0, 500), 0);
    EXPECT_GT(pretosNaFaixa(direita, 0, direita.height(), 500), 0);
    const QImage largo = DesenhaCupom(H("1D 21 10") + "MMMM\n");  // double width
    int ultimo = 0;
    // Finds the rightmost column that holds ink.
    for (int x = 0; x < largo.width(); ++x) {
        if (pretosNaFaixa(largo, 0, largo.height(), x, x + 1)) {
            ultimo = x;
        }
    }
    EXPECT_GT(ultimo, 3 * 24);  // four cells of 24 dots
}

TEST(DesenhaCupom, TheCutIsADashedLine) {
    const QImage img = DesenhaCupom("X\n" + H("1D 56 00"));
    int tracejada = -1;
    for (int y = 0; y < img.height(); ++y) {
        const int n = pretosNaLinha(img, y);
        // The cut row is the one whose ink covers between a third and two thirds of the width, as
        // a dashed line does.
        if (n > img.width() / 3 && n < img.width() * 2 / 3) {
            tracejada = y;
        }
    }
    ASSERT_GE(tracejada, 0);
    // The dashes begin at column 0, and column 8 falls in a gap.
    EXPECT_TRUE(preto(img, 0, tracejada));
    EXPECT_FALSE(preto(img, 8, tracejada));
}

TEST(DesenhaCupom, AQrCodeHasTheModulesOfItsVersion) {
    // Model 2, module 4, level L, "ABC" (version 1: 21 modules), print.
    const QByteArray qr =
        H("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 04 1D 28 6B 03 00 "
          "31 45 30 1D 28 6B 06 00 31 50 30 41 42 43 1D 28 6B 03 00 31 51 30");
    const QImage img = DesenhaCupom(qr);
    const auto f = faixasComTinta(img);
    ASSERT_FALSE(f.empty());
    // Version 1 is 21 modules and each module is 4 dots, so the symbol is 84 rows tall.
    EXPECT_EQ(f.front().second - f.front().first + 1, 21 * 4);
    // The finder pattern: 7 modules of ink on the symbol's first row.
    int x0 = 0;
    while (!preto(img, x0, f.front().first)) {
        ++x0;
    }
    // The finder pattern's 7 modules make 28 dots: the last of them is inked and the next one is
    // blank.
    EXPECT_TRUE(preto(img, x0 + 7 * 4 - 1, f.front().first));
    EXPECT_FALSE(preto(img, x0 + 7 * 4, f.front().first));
}

TEST(DesenhaCupom, BarcodesAndRasterImages) {
    // EAN-13 of height 40, module width 2.
    const QImage barras = DesenhaCupom(H("1D 68 28 1D 77 02 1D 6B 43 0C") + "789600000001");
    const auto f = faixasComTinta(barras);
    ASSERT_EQ(f.size(), 1u);
    // The height 0x28 is 40 dots, and the bars form a single run of that height.
    EXPECT_EQ(f[0].second - f[0].first + 1, 40);
    // A raster image of 16 x 2 dots: the first row all ink, the second none.
    const QImage raster = DesenhaCupom(H("1D 76 30 00 02 00 02 00 FF FF 00 00"));
    const auto r = faixasComTinta(raster);
    ASSERT_EQ(r.size(), 1u);
    // Only the first row is inked, all 16 dots of it.
    EXPECT_EQ(r[0].second - r[0].first, 0);
    EXPECT_EQ(pretosNaLinha(raster, r[0].first), 16);
}

TEST(DesenhaCupom, TextThroughTheJobsCodePage) {
    // "Ç" is 80 in code page 850 and C7 in 1252: both draw the same letter.
    const QImage cp850 = DesenhaCupom(H("1B 74 02 80 0A"));
    const QImage cp1252 = DesenhaCupom(H("1B 74 10 C7 0A"));
    // The images must be identical, pixel for pixel.
    EXPECT_EQ(cp850, cp1252);
    EXPECT_NE(cp850, DesenhaCupom(H("1B 74 02 43 0A")));  // not a plain C
}

}  // namespace
