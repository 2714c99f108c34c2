#include "pos_previa.h"

#include <iconv.h>
#include <qrencode.h>
#include <zint.h>
#include <QFont>
#include <QPainter>
#include <array>

namespace {

constexpr int kMargem = 8;
constexpr int kAlturaCorte = 24;

// The 256 characters of a printer code page, decoded once with iconv.
std::array<QChar, 256> tabelaDe(const char* pagina) {
    std::array<QChar, 256> tabela{};
    iconv_t cd = iconv_open("UTF-16LE", pagina);
    for (int b = 0; b < 256; ++b) {
        tabela[b] = b < 128 ? QChar(b) : QChar(u'?');
        if (cd == reinterpret_cast<iconv_t>(-1) || b < 32) {
            continue;
        }
        char entrada = static_cast<char>(b);
        char16_t saida[2] = {};
        char* in = &entrada;
        char* out = reinterpret_cast<char*>(saida);
        size_t inRestante = 1, outRestante = sizeof saida;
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
    static const auto cp437 = tabelaDe("CP437"), cp850 = tabelaDe("CP850"),
                      cp860 = tabelaDe("CP860"), cp852 = tabelaDe("CP852"),
                      cp1252 = tabelaDe("CP1252");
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

int numeroPagina(TPosPaginaCodigo p) {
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

struct Caractere {
    QChar c;
    bool negrito, sublinhado, fonteB;
    int largura, altura;  // multipliers
};

// The paper: a white image that grows as the job goes down.
class Papel {
public:
    explicit Papel(int largura) : imagem_(largura, 1200, QImage::Format_RGB32) {
        imagem_.fill(Qt::white);
    }
    QImage& reserva(int ate) {
        if (ate > imagem_.height()) {
            QImage maior(imagem_.width(), std::max(ate + 600, imagem_.height() * 2),
                         QImage::Format_RGB32);
            maior.fill(Qt::white);
            QPainter(&maior).drawImage(0, 0, imagem_);
            imagem_ = maior;
        }
        return imagem_;
    }
    QImage final(int altura) const { return imagem_.copy(0, 0, imagem_.width(), altura); }

private:
    QImage imagem_;
};

class Interpretador {
public:
    Interpretador(const QByteArray& bytes, const OpcoesPrevia& o)
        : b_(bytes),
          largura_(o.LarguraPontos),
          papel_(o.LarguraPontos),
          pagina_(numeroPagina(o.Pagina)) {
        fonte_.setFamily("DejaVu Sans Mono");
        fonte_.setStyleHint(QFont::Monospace);
        fonte_.setPixelSize(20);
    }

    QImage Executa() {
        while (i_ < b_.size()) {
            passo();
        }
        if (!linha_.empty()) {
            imprimeLinha();
        }
        return papel_.final(std::max(y_ + kMargem, 1));
    }

private:
    int u(qsizetype k) const { return k < b_.size() ? static_cast<quint8>(b_[k]) : 0; }

    void reinicia() {
        negrito_ = sublinhado_ = fonteB_ = false;
        largura_mult_ = altura_mult_ = 1;
        alinhamento_ = 0;
        espacamento_ = 30;
    }

    int larguraCelula(const Caractere& c) const { return (c.fonteB ? 9 : 12) * c.largura; }
    int alturaCelula(const Caractere& c) const { return (c.fonteB ? 17 : 24) * c.altura; }

    // The printable width is the whole image (576 dots hold 48 columns of 12).
    int inicioAlinhado(int conteudo) const {
        if (alinhamento_ == 1) {
            return std::max(0, (largura_ - conteudo) / 2);
        }
        if (alinhamento_ == 2) {
            return std::max(0, largura_ - conteudo);
        }
        return 0;
    }

    void imprimeLinha() {
        int conteudo = 0, alto = 0;
        for (const Caractere& c : linha_) {
            conteudo += larguraCelula(c);
            alto = std::max(alto, alturaCelula(c));
        }
        const int avanco = std::max(espacamento_, alto);
        QImage& img = papel_.reserva(y_ + avanco + kMargem);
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
            p.translate(x, y_ + alto - h);
            p.scale(c.largura, c.altura);
            p.setFont(f);
            p.drawText(QRect(0, 0, w / c.largura, h / c.altura), Qt::AlignCenter, QString(c.c));
            p.restore();
            if (c.sublinhado) {
                p.fillRect(x, y_ + alto - 2, w, 2, Qt::black);
            }
            x += w;
        }
        y_ += avanco;
        linha_.clear();
    }

    void texto(int byte) {
        const int colunas = largura_ / ((fonteB_ ? 9 : 12) * largura_mult_);
        if (static_cast<int>(linha_.size()) >= std::max(colunas, 1)) {
            imprimeLinha();  // the printer wraps a line wider than the paper
        }
        linha_.push_back({tabelaPagina(pagina_)[byte], negrito_, sublinhado_, fonteB_,
                          largura_mult_, altura_mult_});
    }

    void alimenta(int pontos) {
        if (!linha_.empty()) {
            imprimeLinha();
        }
        y_ += pontos;
        papel_.reserva(y_ + kMargem);
    }

    // A block of dots (image, barcode, QR code) placed by the alignment, the paper advanced.
    void desenhaBloco(const QImage& bloco) {
        if (!linha_.empty()) {
            imprimeLinha();
        }
        QImage& img = papel_.reserva(y_ + bloco.height() + kMargem);
        QPainter(&img).drawImage(inicioAlinhado(bloco.width()), y_, bloco);
        y_ += bloco.height();
    }

    void corte() {
        if (!linha_.empty()) {
            imprimeLinha();
        }
        QImage& img = papel_.reserva(y_ + kAlturaCorte + kMargem);
        QPainter p(&img);
        for (int x = 0; x < largura_; x += 12) {
            p.fillRect(x, y_ + kAlturaCorte / 2, 6, 2, Qt::black);
        }
        y_ += kAlturaCorte;
    }

    void modo(int n) {
        fonteB_ = n & 0x01;
        negrito_ = n & 0x08;
        altura_mult_ = (n & 0x10) ? 2 : 1;
        largura_mult_ = (n & 0x20) ? 2 : 1;
        sublinhado_ = n & 0x80;
    }

    static QImage deBits(int largura, int altura, const std::function<bool(int, int)>& ponto) {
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

    void codigoDeBarras(int m, QByteArray dados) {
        int simbologia = BARCODE_CODE128;
        switch (m) {
            case 0:
            case 65:
                simbologia = BARCODE_UPCA;
                break;
            case 1:
            case 66:
                simbologia = BARCODE_UPCE;
                break;
            case 2:
            case 67:
            case 3:
            case 68:
                simbologia = BARCODE_EANX;
                break;
            case 4:
            case 69:
                simbologia = BARCODE_CODE39;
                break;
            case 5:
            case 70:
                simbologia = BARCODE_C25INTER;
                break;
            case 6:
            case 71:
                simbologia = BARCODE_CODABAR;
                break;
            case 72:
                simbologia = BARCODE_CODE93;
                break;
            default:
                break;
        }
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
        zint_symbol* s = ZBarcode_Create();
        s->symbology = simbologia;
        s->show_hrt = 0;
        if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(dados.constData()),
                            static_cast<int>(dados.size())) < ZINT_ERROR) {
            const int w = std::clamp(larguraBarras_, 1, 6);
            const int modulos = s->width;
            QImage barras = deBits(modulos * w, alturaBarras_, [s, w](int x, int) {
                const int col = x / w;
                return ((s->encoded_data[0][col >> 3] >> (col & 7)) & 1) != 0;
            });
            desenhaBloco(barras);
            if (hri_ == 2 || hri_ == 3 || hri_ == 50 || hri_ == 51) {
                for (char c : dados) {
                    linha_.push_back({QChar(c), false, false, false, 1, 1});
                }
                const int alinhamento = alinhamento_;
                imprimeLinha();
                alinhamento_ = alinhamento;
            }
        }
        ZBarcode_Delete(s);
    }

    void qrCode(const QByteArray& dados) {
        static const QRecLevel niveis[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
        QRcode* qr = QRcode_encodeData(static_cast<int>(dados.size()),
                                       reinterpret_cast<const unsigned char*>(dados.constData()), 0,
                                       niveis[std::clamp(nivelQr_, 0, 3)]);
        if (!qr) {
            return;
        }
        const int m = std::clamp(moduloQr_, 1, 16);
        const int lado = qr->width;
        desenhaBloco(deBits(lado * m, lado * m, [qr, m, lado](int x, int y) {
            return (qr->data[(y / m) * lado + (x / m)] & 1) != 0;
        }));
        QRcode_free(qr);
    }

    void passo() {
        const int c = u(i_);
        switch (c) {
            case 0x0A:
                ++i_;
                if (linha_.empty()) {
                    y_ += std::max(espacamento_, 24 * altura_mult_);
                    papel_.reserva(y_ + kMargem);
                } else {
                    imprimeLinha();
                }
                return;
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
                i_ += u(i_ + 1) == 0x04 || u(i_ + 1) == 0x05 ? 3 : 2;
                return;
            case 0x1C:
                i_ += 2;
                return;  // FS: multibyte modes, none visible
            default:
                ++i_;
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
                sublinhado_ = u(i_ + 2) % 48 != 0;
                i_ += 3;
                return;
            case 'M':
                fonteB_ = u(i_ + 2) % 48 == 1;
                i_ += 3;
                return;
            case 'a':
                alinhamento_ = u(i_ + 2) % 48;
                i_ += 3;
                return;
            case 't':
                pagina_ = u(i_ + 2);
                i_ += 3;
                return;
            case '2':
                espacamento_ = 30;
                i_ += 2;
                return;
            case '3':
                espacamento_ = u(i_ + 2);
                i_ += 3;
                return;
            case 'd': {
                const int n = u(i_ + 2);
                i_ += 3;
                alimenta(n * espacamento_);
                return;
            }
            case 'J': {
                const int n = u(i_ + 2);
                i_ += 3;
                alimenta(n);
                return;
            }
            case 'p':
                i_ += 5;
                return;  // drawer pulse
            case 'i':
            case 'm':
                corte();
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
                i_ += 3;
                return;
            case '$':
            case '\\':
                i_ += 4;
                return;
            default:
                i_ += 2;
                return;
        }
    }

    void imagemColunas() {
        const int m = u(i_ + 2);
        const int n = u(i_ + 3) + 256 * u(i_ + 4);
        const int alturaColuna = (m == 32 || m == 33) ? 24 : 8;
        const int bytesColuna = alturaColuna / 8;
        const qsizetype inicio = i_ + 5;
        i_ = inicio + static_cast<qsizetype>(n) * bytesColuna;
        QImage faixa = deBits(n, alturaColuna, [&](int x, int y) {
            const int byte = u(inicio + x * bytesColuna + y / 8);
            return ((byte >> (7 - y % 8)) & 1) != 0;
        });
        // Column images sit in the current line; the line spacing (ESC 3) moves the paper.
        if (!linha_.empty()) {
            imprimeLinha();
        }
        QImage& img = papel_.reserva(y_ + alturaColuna + kMargem);
        QPainter(&img).drawImage(inicioAlinhado(n) + xImagem_, y_, faixa);
        xImagem_ += n;
        if (u(i_) == 0x0A) {
            ++i_;
            y_ += std::max(espacamento_, alturaColuna);
            xImagem_ = 0;
        }
    }

    void gs() {
        const int cmd = u(i_ + 1);
        switch (cmd) {
            case '!': {
                const int n = u(i_ + 2);
                largura_mult_ = ((n >> 4) & 7) + 1;
                altura_mult_ = (n & 7) + 1;
                i_ += 3;
                return;
            }
            case 'V': {
                const int m = u(i_ + 2);
                i_ += (m == 65 || m == 66) ? 4 : 3;
                corte();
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
                if (m <= 6) {
                    const qsizetype inicio = i_ + 3;
                    qsizetype fim = b_.indexOf('\0', inicio);
                    if (fim < 0) {
                        fim = b_.size();
                    }
                    i_ = fim + 1;
                    codigoDeBarras(m, b_.mid(inicio, fim - inicio));
                } else {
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
                i_ = dados + n;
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
                if (u(i_ + 2) != '0') {
                    i_ += 3;
                    return;
                }
                const int bytesLinha = u(i_ + 4) + 256 * u(i_ + 5);
                const int altura = u(i_ + 6) + 256 * u(i_ + 7);
                const qsizetype inicio = i_ + 8;
                i_ = inicio + static_cast<qsizetype>(bytesLinha) * altura;
                desenhaBloco(deBits(bytesLinha * 8, altura, [&](int x, int y) {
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
    int largura_;
    Papel papel_;
    int pagina_;
    QFont fonte_;
    std::vector<Caractere> linha_;
    int y_ = kMargem;
    int xImagem_ = 0;
    bool negrito_ = false, sublinhado_ = false, fonteB_ = false;
    int largura_mult_ = 1, altura_mult_ = 1, alinhamento_ = 0, espacamento_ = 30;
    int alturaBarras_ = 50, larguraBarras_ = 2, hri_ = 0;
    int moduloQr_ = 4, nivelQr_ = 0;
    QByteArray qrDados_;
};

}  // namespace

int OpcoesPrevia::LarguraDeColunas(int colunas) {
    return std::clamp(colunas, 1, 200) * 12;
}

QImage DesenhaCupom(const QByteArray& bytes, const OpcoesPrevia& opcoes) {
    return Interpretador(bytes, opcoes).Executa();
}
