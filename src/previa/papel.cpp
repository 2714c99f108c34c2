/*
 * Draws receipt output onto a white QImage that grows downward as the job goes on. Characters
 * gather in linha_ through Texto or LinhaSimples, and ImprimeLinha draws them together. It sizes
 * the line by its tallest cell and places it by Alinhamento. Feeds, blocks, stripes and the cut
 * first print any pending line, then move y_. reserva must run before a QPainter is opened on the
 * image, because it may replace the image with a larger copy. Final prints the last line and crops
 * below the last thing drawn.
 */
#include "papel.h"

#include <iconv.h>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// White space above the first line and below the last; each reserva call asks for this much beyond
// y_.
constexpr int kMargem = 8;
constexpr int kAlturaCorte = 24;

// The 256 characters of a printer code page, decoded once with iconv.
std::array<QChar, 256> tabelaDe(const char* pagina) {
    std::array<QChar, 256> tabela{};
    // If iconv does not know the code page, cd is -1 and every byte keeps its fallback from the
    // loop: itself below 128, '?' from 128 up.
    iconv_t cd = iconv_open("UTF-16LE", pagina);
    for (int b = 0; b < 256; ++b) {
        tabela[b] = b < 128 ? QChar(b) : QChar(u'?');
        // Bytes below 32 keep their own value without conversion.
        if (cd == reinterpret_cast<iconv_t>(-1) || b < 32) {
            continue;
        }
        char entrada = static_cast<char>(b);
        char16_t saida[2] = {};
        char* in = &entrada;
        char* out = reinterpret_cast<char*>(saida);
        size_t inRestante = 1, outRestante = sizeof saida;
        // Resets the converter's shift state so each byte is decoded alone, independent of the one
        // before.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inRestante, &out, &outRestante) != static_cast<size_t>(-1)) {
            tabela[b] = QChar(saida[0]);
        }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(cd);
    }
    return tabela;
}

const std::array<QChar, 256>& tabelaPagina(int n) {
    // Each table is built once, on the first call, and shared by every later call.
    static const auto cp437 = tabelaDe("CP437"), cp850 = tabelaDe("CP850"),
                      cp860 = tabelaDe("CP860"), cp852 = tabelaDe("CP852"),
                      cp1252 = tabelaDe("CP1252");
    // Numbers other than 0, 3, 16 and 18 fall back to CP850, so the 2 that NumeroDaPagina returns
    // for pc850 also lands here.
    switch (n) {
        case 0:
            return cp437;
        case 3:
            return cp860;
        case 16:
            return cp1252;
        case 18:
            return cp852;
        default:
            return cp850;
    }
}

// Cell width in dots is 12 for font A or 9 for font B, times the width multiplier; font A at
// double width is 24, so 576 dots hold 24 such cells.
int larguraCelula(const Caractere& c) {
    return (c.fonteB ? 9 : 12) * c.largura;
}

int alturaCelula(const Caractere& c) {
    return (c.fonteB ? 17 : 24) * c.altura;
}

}  // namespace

int NumeroDaPagina(TPosPaginaCodigo p) {
    switch (p) {
        case TPosPaginaCodigo::pc437:
            return 0;
        case TPosPaginaCodigo::pc860:
            return 3;
        case TPosPaginaCodigo::pc1252:
            return 16;
        case TPosPaginaCodigo::pc852:
            return 18;
        default:
            return 2;
    }
}

// byte must be 0 to 255; the table has no other index.
QChar CaractereDaPagina(int pagina, int byte) {
    return tabelaPagina(pagina)[byte];
}

Papel::Papel(int largura)
    : imagem_(largura, 1200, QImage::Format_RGB32), largura_(largura), y_(kMargem) {
    imagem_.fill(Qt::white);
    fonte_.setFamily("DejaVu Sans Mono");
    fonte_.setStyleHint(QFont::Monospace);
    fonte_.setPixelSize(20);
}

// Grows the image to at least ate rows, taking the larger of ate plus 600 or twice the height: at
// 1200 rows, ate 1250 gives 2400. The old content is copied to the top, and only the returned
// reference is valid afterwards.
QImage& Papel::reserva(int ate) {
    if (ate > imagem_.height()) {
        QImage maior(imagem_.width(), std::max(ate + 600, imagem_.height() * 2),
                     QImage::Format_RGB32);
        maior.fill(Qt::white);
        QPainter(&maior).drawImage(0, 0, imagem_);
        imagem_ = maior;
    }
    return imagem_;
}

QImage Papel::Final() {
    if (!linha_.empty()) {
        ImprimeLinha();
    }
    // Crops at y_ plus the bottom margin; the max keeps at least one row.
    return imagem_.copy(0, 0, imagem_.width(), std::max(y_ + kMargem, 1));
}

// The printable width is the whole image (576 dots hold 48 columns of 12).
int Papel::inicioAlinhado(int conteudo) const {
    // Centring 240 dots of content on 576 starts at 168; content wider than the paper starts at 0.
    if (Alinhamento == 1) {
        return std::max(0, (largura_ - conteudo) / 2);
    }
    if (Alinhamento == 2) {
        return std::max(0, largura_ - conteudo);
    }
    return 0;
}

void Papel::ImprimeLinha() {
    // First pass: the total width for alignment and the tallest cell, so cells of mixed sizes
    // share a bottom edge.
    int conteudo = 0, alto = 0;
    for (const Caractere& c : linha_) {
        conteudo += larguraCelula(c);
        alto = std::max(alto, alturaCelula(c));
    }
    // The paper moves by the line spacing or the tallest cell, whichever is larger: a
    // double-height font A line moves 48 dots even at spacing 30.
    const int avanco = std::max(Espacamento, alto);
    // reserva runs before the painter is opened because it may replace imagem_.
    QImage& img = reserva(y_ + avanco + kMargem);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setPen(Qt::black);
    int x = inicioAlinhado(conteudo);
    for (const Caractere& c : linha_) {
        const int w = larguraCelula(c), h = alturaCelula(c);
        QFont f = fonte_;
        f.setPixelSize(c.fonteB ? 14 : 20);
        f.setBold(c.negrito);
        p.save();
        // Each glyph is drawn in its single-size cell, then scaled, with its bottom on the line's
        // bottom edge.
        p.translate(x, y_ + alto - h);
        p.scale(c.largura, c.altura);
        p.setFont(f);
        p.drawText(QRect(0, 0, w / c.largura, h / c.altura), Qt::AlignCenter, QString(c.c));
        p.restore();
        if (c.sublinhado) {
            // The underline is two dots at the line's bottom, across the character's full scaled
            // width.
            p.fillRect(x, y_ + alto - 2, w, 2, Qt::black);
        }
        x += w;
    }
    y_ += avanco;
    linha_.clear();
}

void Papel::Texto(const Caractere& c) {
    // Columns are counted with the incoming character's width. Font A single width gives 48 on 576
    // dots, so the 49th character prints the first 48 and starts a new line.
    const int colunas = largura_ / ((c.fonteB ? 9 : 12) * c.largura);
    if (static_cast<int>(linha_.size()) >= std::max(colunas, 1)) {
        ImprimeLinha();
    }
    linha_.push_back(c);
}

void Papel::LinhaSimples(const QByteArray& texto) {
    for (char c : texto) {
        // Plain characters: no bold, underline or font B, single size.
        linha_.push_back({QChar(c), false, false, false, 1, 1});
    }
    ImprimeLinha();
}

void Papel::NovaLinha(int alturaMultiplicada) {
    if (linha_.empty()) {
        // An LF on an empty line feeds one font A row times the height multiplier, or the line
        // spacing if that is larger.
        y_ += std::max(Espacamento, 24 * alturaMultiplicada);
        reserva(y_ + kMargem);
    } else {
        ImprimeLinha();
    }
}

void Papel::Alimenta(int pontos) {
    if (!linha_.empty()) {
        ImprimeLinha();
    }
    y_ += pontos;
    reserva(y_ + kMargem);
}

void Papel::DesenhaBloco(const QImage& bloco) {
    if (!linha_.empty()) {
        ImprimeLinha();
    }
    QImage& img = reserva(y_ + bloco.height() + kMargem);
    QPainter(&img).drawImage(inicioAlinhado(bloco.width()), y_, bloco);
    y_ += bloco.height();
}

void Papel::DesenhaFaixa(const QImage& faixa, int largura, int deslocamento) {
    if (!linha_.empty()) {
        ImprimeLinha();
    }
    QImage& img = reserva(y_ + faixa.height() + kMargem);
    // The stripe is drawn at y_ without moving it, so later stripes of the same line land beside
    // it; only AvancaFaixas moves the paper.
    QPainter(&img).drawImage(inicioAlinhado(largura) + deslocamento, y_, faixa);
}

void Papel::AvancaFaixas(int altura) {
    y_ += std::max(Espacamento, altura);
}

void Papel::Corte() {
    if (!linha_.empty()) {
        ImprimeLinha();
    }
    QImage& img = reserva(y_ + kAlturaCorte + kMargem);
    QPainter p(&img);
    // Dashes 6 dots long every 12 dots, two dots thick, halfway down the 24-dot band of the cut.
    for (int x = 0; x < largura_; x += 12) {
        p.fillRect(x, y_ + kAlturaCorte / 2, 6, 2, Qt::black);
    }
    y_ += kAlturaCorte;
}
