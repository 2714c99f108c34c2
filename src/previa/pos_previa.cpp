/*
 * Turns a buffer of ESC/POS bytes into a preview image. DesenhaCupom builds an Interpretador,
 * whose Executa loop calls passo once per command until the read position i_ reaches the end.
 * passo handles single bytes itself and hands ESC and GS sequences to esc and gs. Each handler
 * moves i_ past the whole command and keeps text modes, barcode and QR settings in its own fields.
 * All drawing goes through one Papel, whose Final gives the result. Unknown commands are skipped
 * by a fixed length and do not stop the preview.
 */
#include "pos_previa.h"

#include "papel.h"
#include "simbolos.h"

#include <algorithm>

namespace {

// Reads a job's bytes command by command and draws what each one prints on the paper.
class Interpretador {
public:
    // b_ is held by reference, so the bytes must outlive the interpreter; the start page is the
    // options' code page number.
    Interpretador(const QByteArray& bytes, const OpcoesPrevia& o)
        : b_(bytes), papel_(o.LarguraPontos), pagina_(NumeroDaPagina(o.Pagina)) {}

    QImage Executa() {
        // Every passo call moves i_ forward by at least one byte, so the loop always ends.
        while (i_ < b_.size()) {
            passo();
        }
        return papel_.Final();
    }

private:
    // Bytes past the end read as 0, so a truncated command never reads outside the buffer.
    int u(qsizetype k) const { return k < b_.size() ? static_cast<quint8>(b_[k]) : 0; }

    // Back to the starting modes: font A, single size, no bold or underline, left aligned, 30-dot
    // spacing; the caller resets the code page.
    void reinicia() {
        negrito_ = sublinhado_ = fonteB_ = false;
        largura_mult_ = altura_mult_ = 1;
        papel_.Alinhamento = 0;
        papel_.Espacamento = 30;
    }

    void texto(int byte) {
        papel_.Texto({CaractereDaPagina(pagina_, byte), negrito_, sublinhado_, fonteB_,
                      largura_mult_, altura_mult_});
    }

    void modo(int n) {
        // ESC ! bits: 0 font B, 3 bold, 4 double height, 5 double width, 7 underline; n = 0x30
        // gives double width and height.
        fonteB_ = n & 0x01;
        negrito_ = n & 0x08;
        altura_mult_ = (n & 0x10) ? 2 : 1;
        largura_mult_ = (n & 0x20) ? 2 : 1;
        sublinhado_ = n & 0x80;
    }

    void codigoDeBarras(int m, const QByteArray& dados) {
        const CodigoDesenhado codigo = CodigoDeBarras(m, dados, larguraBarras_, alturaBarras_);
        if (codigo.barras.isNull()) {
            return;
        }
        papel_.DesenhaBloco(codigo.barras);
        // For HRI 2 and 3, or the digits '2' and '3', the readable text goes on its own line below
        // the bars.
        if (hri_ == 2 || hri_ == 3 || hri_ == 50 || hri_ == 51) {
            papel_.LinhaSimples(codigo.texto);
        }
    }

    void qrCode(const QByteArray& dados) {
        // Uses the module size and level set by earlier GS ( k commands; nothing is drawn when the
        // data cannot be encoded.
        const QImage modulos = QrCode(dados, nivelQr_, moduloQr_);
        if (!modulos.isNull()) {
            papel_.DesenhaBloco(modulos);
        }
    }

    void passo() {
        const int c = u(i_);
        switch (c) {
            // LF passes the current height multiplier, so an empty line feeds a tall row.
            case 0x0A:
                ++i_;
                papel_.NovaLinha(altura_mult_);
                return;
            // CR alone moves nothing; lines end only at LF.
            case 0x0D:
                ++i_;
                return;
            case 0x0F:
                fonteB_ = true;
                ++i_;
                return;
            case 0x12:
                fonteB_ = false;
                ++i_;
                return;
            case 0x1B:
                esc();
                return;
            case 0x1D:
                gs();
                return;
            case 0x10:
                // Three bytes when the second is 0x04 or 0x05, otherwise two; nothing is drawn.
                i_ += u(i_ + 1) == 0x04 || u(i_ + 1) == 0x05 ? 3 : 2;
                return;
            case 0x1C:
                i_ += 2;
                return;  // FS: multibyte modes, none visible
            default:
                ++i_;
                // Other control bytes below 0x20 are dropped; the rest are characters of the
                // current code page.
                if (c >= 0x20) {
                    texto(c);
                }
        }
    }

    void esc() {
        const int cmd = u(i_ + 1);
        switch (cmd) {
            case '@':
                reinicia();
                // Page number 2 is served by tabelaPagina's CP850 fallback.
                pagina_ = 2;
                i_ += 2;
                return;
            case '!':
                modo(u(i_ + 2));
                i_ += 3;
                return;
            case 'E':
                negrito_ = u(i_ + 2) & 1;
                i_ += 3;
                return;
            case '-':
                // Both 1 and the digit '1' (49) turn underline on, as do 2 and '2'; 0 and '0' turn
                // it off.
                sublinhado_ = u(i_ + 2) % 48 != 0;
                i_ += 3;
                return;
            case 'M':
                // Font B only for 1 or '1'; any other value selects font A.
                fonteB_ = u(i_ + 2) % 48 == 1;
                i_ += 3;
                return;
            case 'a':
                // The digits '0', '1' and '2' become 0, 1 and 2, the same as the raw values.
                papel_.Alinhamento = u(i_ + 2) % 48;
                i_ += 3;
                return;
            case 't':
                // Any page number is kept; tabelaPagina gives CP850 for numbers it does not know.
                pagina_ = u(i_ + 2);
                i_ += 3;
                return;
            case '2':
                papel_.Espacamento = 30;
                i_ += 2;
                return;
            case '3':
                papel_.Espacamento = u(i_ + 2);
                i_ += 3;
                return;
            case 'd': {
                const int n = u(i_ + 2);
                i_ += 3;
                // ESC d feeds n lines at the current spacing: n = 3 at 30 dots moves 90 dots.
                papel_.Alimenta(n * papel_.Espacamento);
                return;
            }
            case 'J': {
                const int n = u(i_ + 2);
                i_ += 3;
                papel_.Alimenta(n);
                return;
            }
            case 'p':
                // Five bytes in all, nothing drawn.
                i_ += 5;
                return;  // drawer pulse
            case 'i':
            case 'm':
                // Both cut commands draw the same dashed line.
                papel_.Corte();
                i_ += 2;
                return;
            case '*':
                imagemColunas();
                return;
            case '(':
                i_ += 4 + u(i_ + 3) + 256 * u(i_ + 4);
                return;
            case 'c':
            case 'R':
            case 'r':
            case 'U':
            case '{':
            case 'V':
            case ' ':
            case 'S':
            case 'L':
            case 'G':
                // Commands with one parameter byte, skipped along with it.
                i_ += 3;
                return;
            case '$':
            case '\\':
                // Commands with two parameter bytes, skipped along with them.
                i_ += 4;
                return;
            default:
                // Unknown ESC commands are taken as two bytes long.
                i_ += 2;
                return;
        }
    }

    void imagemColunas() {
        // Mode 32 or 33 gives 24-dot columns of three bytes; other modes give 8-dot columns of one
        // byte. n columns follow the five header bytes, so n = 100 at mode 33 carries 300 bytes.
        const int m = u(i_ + 2);
        const int n = u(i_ + 3) + 256 * u(i_ + 4);
        const int alturaColuna = (m == 32 || m == 33) ? 24 : 8;
        const int bytesColuna = alturaColuna / 8;
        const qsizetype inicio = i_ + 5;
        // i_ moves past the data before drawing; the lambda reads through inicio instead.
        i_ = inicio + static_cast<qsizetype>(n) * bytesColuna;
        const QImage faixa = ImagemDePontos(n, alturaColuna, [&](int x, int y) {
            const int byte = u(inicio + x * bytesColuna + y / 8);
            // The high bit of each byte is the top dot of its eight.
            return ((byte >> (7 - y % 8)) & 1) != 0;
        });
        // Column images sit in the current line; the line spacing (ESC 3) moves the paper.
        papel_.DesenhaFaixa(faixa, n, xImagem_);
        // Column images sent one after another on the same line are placed side by side by this
        // running offset.
        xImagem_ += n;
        // An LF right after the image ends the image line. It is consumed here, the paper moves by
        // the column height or the spacing, and the offset restarts at 0.
        if (u(i_) == 0x0A) {
            ++i_;
            papel_.AvancaFaixas(alturaColuna);
            xImagem_ = 0;
        }
    }

    void gs() {
        const int cmd = u(i_ + 1);
        switch (cmd) {
            case '!': {
                const int n = u(i_ + 2);
                // Bits 4-6 hold width minus 1 and bits 0-2 height minus 1: n = 0x11 gives double
                // width and height, 0x77 eight times each.
                largura_mult_ = ((n >> 4) & 7) + 1;
                altura_mult_ = (n & 7) + 1;
                i_ += 3;
                return;
            }
            case 'V': {
                const int m = u(i_ + 2);
                // Modes 65 and 66 carry one more byte; every GS V draws the cut.
                i_ += (m == 65 || m == 66) ? 4 : 3;
                papel_.Corte();
                return;
            }
            case 'h':
                alturaBarras_ = u(i_ + 2);
                i_ += 3;
                return;
            case 'w':
                larguraBarras_ = u(i_ + 2);
                i_ += 3;
                return;
            case 'H':
                hri_ = u(i_ + 2);
                i_ += 3;
                return;
            case 'B':
            case 'f':
            case 'L':
            case 'W':
            case 'b':
            case 'I':
            case 'r':
            case 'a':
                i_ += 3;
                return;
            case 'k': {
                const int m = u(i_ + 2);
                // Systems 0-6 end their data with a NUL, which is skipped; with no NUL the data
                // run to the end of the buffer.
                if (m <= 6) {
                    const qsizetype inicio = i_ + 3;
                    qsizetype fim = b_.indexOf('\0', inicio);
                    if (fim < 0) {
                        fim = b_.size();
                    }
                    i_ = fim + 1;
                    codigoDeBarras(m, b_.mid(inicio, fim - inicio));
                } else {
                    // Higher systems give the data length in the byte after m.
                    const int n = u(i_ + 3);
                    const QByteArray dados = b_.mid(i_ + 4, n);
                    i_ += 4 + n;
                    codigoDeBarras(m, dados);
                }
                return;
            }
            case '(': {
                const int tipo = u(i_ + 2);
                const int n = u(i_ + 3) + 256 * u(i_ + 4);
                const qsizetype dados = i_ + 5;
                // i_ moves past the whole block first, so any function not handled below is
                // skipped with its data.
                i_ = dados + n;
                // Only QR functions, whose first data byte is 0x31, are read. 0x43 sets the module
                // size, 0x45 the level as its byte less 0x30, 0x50 stores the data, and 0x51
                // prints the data stored last.
                if (tipo == 'k' && n >= 3 && u(dados) == 0x31) {
                    const int fn = u(dados + 1);
                    if (fn == 0x43) {
                        moduloQr_ = u(dados + 2);
                    } else if (fn == 0x45) {
                        nivelQr_ = u(dados + 2) - 0x30;
                    } else if (fn == 0x50) {
                        qrDados_ = b_.mid(dados + 3, n - 3);
                    } else if (fn == 0x51) {
                        qrCode(qrDados_);
                    }
                }
                return;
            }
            case 'v': {
                // Only the form with '0' after GS v is drawn; any other is skipped as three bytes.
                if (u(i_ + 2) != '0') {
                    i_ += 3;
                    return;
                }
                // Width in bytes and height in rows, low byte first. 48 bytes a row give 384 dots,
                // and the data hold bytesLinha times altura bytes.
                const int bytesLinha = u(i_ + 4) + 256 * u(i_ + 5);
                const int altura = u(i_ + 6) + 256 * u(i_ + 7);
                const qsizetype inicio = i_ + 8;
                i_ = inicio + static_cast<qsizetype>(bytesLinha) * altura;
                papel_.DesenhaBloco(ImagemDePontos(bytesLinha * 8, altura, [&](int x, int y) {
                    // Rows follow one another, and in each byte the high bit is the leftmost dot.
                    return ((u(inicio + static_cast<qsizetype>(y) * bytesLinha + x / 8) >>
                             (7 - x % 8)) &
                            1) != 0;
                }));
                return;
            }
            default:
                i_ += 2;
                return;
        }
    }

    const QByteArray& b_;
    qsizetype i_ = 0;
    Papel papel_;
    int pagina_;
    // Horizontal offset, in dots, of the next column image in the current image line.
    int xImagem_ = 0;
    bool negrito_ = false, sublinhado_ = false, fonteB_ = false;
    int largura_mult_ = 1, altura_mult_ = 1;
    // Bar height 50 dots, module width 2 and HRI 0 (no text) until GS h, GS w and GS H change
    // them.
    int alturaBarras_ = 50, larguraBarras_ = 2, hri_ = 0;
    // QR starts at 4-dot modules and level 0; qrDados_ keeps the last stored data until new data
    // replace it.
    int moduloQr_ = 4, nivelQr_ = 0;
    QByteArray qrDados_;
};

}  // namespace

int OpcoesPrevia::LarguraDeColunas(int colunas) {
    // Width at 12 dots a column, with columns held to 1 to 200: 48 gives 576, 0 gives 12, 500
    // gives 2400.
    return std::clamp(colunas, 1, 200) * 12;
}

QImage DesenhaCupom(const QByteArray& bytes, const OpcoesPrevia& opcoes) {
    return Interpretador(bytes, opcoes).Executa();
}
