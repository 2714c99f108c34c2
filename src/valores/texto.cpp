/*
 * Small text conversions for screen, SQL and printer use, each working on a copy of its argument.
 * RetiraAcentuacao maps code units through a table built once on first use. SemControles and
 * TextoParaDocumento filter character by character, and PadraoContem escapes a text for a LIKE
 * pattern with '!' as the escape.
 */
#include "texto.h"

#include <QHash>

QString SoNumeros(const QString& texto) {
    QString digitos;
    for (QChar c : texto) {
        if (c >= u'0' && c <= u'9') {
            digitos.append(c);
        }
    }
    // A text with no digit yields the fixed fallback, never an empty text.
    return digitos.isEmpty() ? QStringLiteral("00000000000") : digitos;
}

QString TrocaVirgula(const QString& texto) {
    QString resultado = texto;
    return resultado.replace(u',', u'.');
}

QString RetiraPonto(const QString& texto) {
    QString resultado = texto;
    return resultado.remove(u'.');
}

namespace {

const QHash<char16_t, char16_t>& tabelaAcentos() {
    // The table is built by an immediately invoked lambda on the first call; C++ makes the
    // initialization of a function-local static thread-safe.
    static const QHash<char16_t, char16_t> tabela = [] {
        QHash<char16_t, char16_t> t;
        auto mapeia = [&t](const char16_t* de, char16_t para) {
            // Each source string is walked up to its terminating null, and every character in it
            // maps to the same replacement.
            for (const char16_t* c = de; *c; ++c) {
                t.insert(*c, para);
            }
        };
        mapeia(u"#&'<>|\u00A7\u00AA\u00B2\u00B3\u00B4\u00B9\u00BA", u' ');
        mapeia(u"ÀÁÂÃÄ", u'A');
        mapeia(u"Ç", u'C');
        mapeia(u"ÈÉÊË", u'E');
        mapeia(u"ÌÍÎÏ", u'I');
        mapeia(u"Ñ", u'N');
        mapeia(u"ÒÓÔÕÖ", u'O');
        mapeia(u"ÙÚÛÜ", u'U');
        mapeia(u"àáâãä", u'a');
        mapeia(u"ç", u'c');
        mapeia(u"èéêë", u'e');
        mapeia(u"ìíîï", u'i');
        mapeia(u"ñ", u'n');
        mapeia(u"òóôõö", u'o');
        mapeia(u"ùúûü", u'u');
        return t;
    }();
    return tabela;
}

}  // namespace

QString RetiraAcentuacao(const QString& texto) {
    const auto& tabela = tabelaAcentos();
    QString resultado = texto;
    // The lookup is per UTF-16 code unit; characters not in the table pass through unchanged.
    for (QChar& c : resultado) {
        auto it = tabela.constFind(c.unicode());
        if (it != tabela.constEnd()) {
            c = QChar(*it);
        }
    }
    return resultado;
}

QString SemControles(const QString& texto) {
    QString resultado;
    resultado.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        // Code units of 0x20 and above are kept, except 0x7F to 0x9F, so tab and newline are
        // dropped as well.
        if (u >= 0x20 && !(u >= 0x7F && u <= 0x9F)) {
            resultado.append(c);
        }
    }
    return resultado;
}

QString TextoParaDocumento(const QString& texto) {
    QString resultado = SemControles(texto);
    for (QChar& c : resultado) {
        if (c == u'<' || c == u'>') {
            c = u' ';
        }
    }
    return resultado;
}

QString PadraoContem(const QString& texto) {
    QString padrao = texto;
    // '!' must be escaped first, or the escapes added before % and _ would be doubled: "50%_a!"
    // becomes "%50!%!_a!!%".
    padrao.replace(u'!', "!!").replace(u'%', "!%").replace(u'_', "!_");
    return "%" + padrao + "%";
}
