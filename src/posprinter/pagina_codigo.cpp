/*
 * Turns QString text into Windows-1252 bytes, and those bytes into the printer's code page.
 * Single-byte pages go through a 256-entry table built once per page from iconv answers. UTF-8
 * goes through iconv over the whole text, and pcNone through a fixed fold to plain ASCII. converte
 * is the only caller of iconv and puts "?" where a character cannot be converted.
 */
#include "pagina_codigo.h"

#include <iconv.h>
#include <QHash>
#include <array>
#include <cerrno>
#include <optional>

namespace {

// Converts with iconv; a character the target lacks becomes "?" and is skipped.
QByteArray converte(const QByteArray& entrada, const char* de, const char* para) {
    iconv_t cd = iconv_open(para, de);
    // If iconv cannot open the pair of encodings, the text goes out unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return entrada;
    }
    QByteArray saida;
    saida.reserve(entrada.size() * 2 + 16);
    // iconv takes a non-const pointer but only advances it over the input.
    char* in = const_cast<char*>(entrada.constData());
    size_t inRestante = static_cast<size_t>(entrada.size());
    char buffer[4096];
    while (inRestante > 0) {
        char* out = buffer;
        size_t outRestante = sizeof buffer;
        const size_t r = iconv(cd, &in, &inRestante, &out, &outRestante);
        saida.append(buffer, static_cast<qsizetype>(out - buffer));
        if (r == static_cast<size_t>(-1)) {
            // E2BIG only means the buffer filled. Its bytes were already appended, so the loop
            // goes on with an empty buffer.
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL: one character the target cannot take. Skip one UTF-8 sequence
            // or one byte.
            saida.append('?');
            size_t pulo = 1;
            if (qstrcmp(de, "UTF-8") == 0) {
                const auto c = static_cast<unsigned char>(*in);
                // From UTF-8, the lead byte gives the sequence length: 0xC3 skips 2 and 0xE2 skips
                // 3. A continuation or ASCII byte skips 1, and the skip never runs past the end of
                // the input.
                pulo = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                pulo = std::min(pulo, inRestante);
            }
            in += pulo;
            inRestante -= pulo;
        }
    }
    iconv_close(cd);
    return saida;
}

const char* nomeIconv(TPosPaginaCodigo pagina) {
    switch (pagina) {
        case TPosPaginaCodigo::pc437:
            return "CP437";
        case TPosPaginaCodigo::pc850:
            return "CP850";
        case TPosPaginaCodigo::pc852:
            return "CP852";
        case TPosPaginaCodigo::pc860:
            return "CP860";
        case TPosPaginaCodigo::pcUTF8:
            return "UTF-8";
        case TPosPaginaCodigo::pc1252:
        case TPosPaginaCodigo::pcNone:
            break;
    }
    return nullptr;
}

// Single-byte pages convert byte by byte: the 256 answers of iconv, asked once per page.
using Tabela = std::array<char, 256>;

Tabela tabelaDe(const char* de, const char* para) {
    Tabela tabela{};
    for (int b = 0; b < 256; ++b) {
        const QByteArray um = converte(QByteArray(1, static_cast<char>(b)), de, para);
        // A byte whose answer is not exactly one byte maps to "?".
        tabela[static_cast<size_t>(b)] = um.size() == 1 ? um.at(0) : '?';
    }
    return tabela;
}

// The characters of Windows-1252 above ASCII, from Unicode: the reverse of iconv's table.
const QHash<char16_t, char>& ansiDeUnicode() {
    static const QHash<char16_t, char> tabela = [] {
        QHash<char16_t, char> t;
        for (int b = 0x80; b < 256; ++b) {
            const QByteArray utf8 =
                converte(QByteArray(1, static_cast<char>(b)), "CP1252", "UTF-8");
            const QString c = QString::fromUtf8(utf8);
            // Bytes that Windows-1252 leaves undefined come back as "?" and are kept out of the
            // reverse table.
            if (c.size() == 1 && utf8 != "?") {
                t.insert(c.at(0).unicode(), static_cast<char>(b));
            }
        }
        return t;
    }();
    return tabela;
}

}  // namespace

QByteArray ParaAnsi(const QString& texto) {
    const QHash<char16_t, char>& tabela = ansiDeUnicode();
    QByteArray saida;
    // Each UTF-16 unit gives at most one byte.
    saida.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto.at(i).unicode();
        if (c < 0x80) {
            saida.append(static_cast<char>(c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() &&
            QChar::isLowSurrogate(texto.at(i + 1).unicode())) {
            // The high surrogate is then looked up, finds nothing, and yields the single "?".
            ++i;  // a character beyond the page: one "?", as iconv gives
        }
        const auto achado = tabela.constFind(c);
        saida.append(achado == tabela.constEnd() ? '?' : *achado);
    }
    return saida;
}

QByteArray SemAcentos(const QByteArray& ansi) {
    static const char* tabela =  // bytes 192 to 255
        "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";
    QByteArray saida = ansi;
    for (char& c : saida) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 192) {
            c = tabela[b - 192];
        } else if (!(b == 0x08 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7E))) {
            c = ' ';
        }
    }
    return saida;
}

QByteArray ConverterPaginaCodigo(const QByteArray& ansi, TPosPaginaCodigo pagina) {
    if (pagina == TPosPaginaCodigo::pcNone) {
        return SemAcentos(ansi);
    }
    const char* destino = nomeIconv(pagina);
    // pc1252 has no iconv name and arrives here.
    if (!destino) {
        return ansi;  // already Windows-1252
    }
    if (pagina == TPosPaginaCodigo::pcUTF8) {
        // UTF-8 output can take several bytes per character, so a one-byte table cannot serve it.
        return converte(ansi, "CP1252", destino);
    }
    static std::array<std::optional<Tabela>, 8> tabelas;
    // The cache is indexed by the page's enum value and filled on the first use of each page.
    std::optional<Tabela>& tabela = tabelas[static_cast<size_t>(pagina)];
    if (!tabela) {
        tabela = tabelaDe("CP1252", destino);
    }
    QByteArray saida = ansi;
    for (char& c : saida) {
        c = (*tabela)[static_cast<unsigned char>(c)];
    }
    return saida;
}
