#pragma once

#include "posprinter/comum/pos_printer_tipos.h"

#include <QChar>
#include <QFont>
#include <QImage>

#include <vector>

// The text of a receipt drawn as the paper: the characters of the printer's code pages, lines of
// characters in their modes, feeds, the cut, and blocks of dots placed by the alignment.

// The ESC t number of a code page, and the character of byte `byte` in code page ESC t `pagina`.
int NumeroDaPagina(TPosPaginaCodigo pagina);
QChar CaractereDaPagina(int pagina, int byte);

// One character of a line, in the modes it was sent in.
struct Caractere {
    QChar c;
    bool negrito, sublinhado, fonteB;
    int largura, altura;  // multipliers
};

// The paper: a white image that grows as the job goes down, the line being filled, and where the
// next line goes.
class Papel {
public:
    explicit Papel(int largura);

    // ESC a (0 left, 1 centre, 2 right) and the line spacing in dots (ESC 2, ESC 3).
    int Alinhamento = 0;
    int Espacamento = 30;

    // A character of the line; a line already as wide as the paper is printed first (the printer
    // wraps it).
    void Texto(const Caractere& c);
    // A whole line of plain characters, printed at once (the text under a barcode).
    void LinhaSimples(const QByteArray& texto);
    // LF: the line printed, or an empty line's height fed.
    void NovaLinha(int alturaMultiplicada);
    bool LinhaVazia() const { return linha_.empty(); }
    void ImprimeLinha();
    void Alimenta(int pontos);
    // A block of dots (image, barcode, QR code) placed by the alignment, the paper advanced.
    void DesenhaBloco(const QImage& bloco);
    // A stripe of a column image `largura` dots wide in the current line, `deslocamento` dots
    // after the previous one of the same line; AvancaFaixas moves the paper past the line.
    void DesenhaFaixa(const QImage& faixa, int largura, int deslocamento);
    void AvancaFaixas(int altura);
    // The cut, drawn as a dashed line.
    void Corte();
    // The paper down to the last thing printed on it.
    QImage Final();

private:
    QImage& reserva(int ate);
    int inicioAlinhado(int conteudo) const;

    QImage imagem_;
    int largura_;
    QFont fonte_;
    std::vector<Caractere> linha_;
    int y_;
};
