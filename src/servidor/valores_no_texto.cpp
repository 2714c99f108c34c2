#include "valores_no_texto.h"

namespace {

bool letraDeNome(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Where the comment starting at `i` ends (one past it), or `i` when none starts there: "# ..."
// and "-- ..." (a space or control after the dashes) to the end of the line, "/* ... */".
qsizetype fimDoComentario(const QString& sql, qsizetype i) {
    const QChar c = sql.at(i);
    const QChar proximo = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
    const bool ateOFimDaLinha = c == u'#' || (c == u'-' && proximo == u'-' &&
                                              (i + 2 >= sql.size() || sql.at(i + 2).isSpace() ||
                                               sql.at(i + 2).category() == QChar::Other_Control));
    if (ateOFimDaLinha) {
        const qsizetype fim = sql.indexOf(u'\n', i);
        return fim < 0 ? sql.size() : fim + 1;
    }
    if (c == u'/' && proximo == u'*') {
        const qsizetype fim = sql.indexOf(QStringLiteral("*/"), i + 2);
        return fim < 0 ? sql.size() : fim + 2;
    }
    return i;
}

}  // namespace

QString EscreveValores(const QString& sql, const std::function<QString(const QString&)>& literal) {
    QString saida;
    saida.reserve(sql.size() + 64);
    QChar aspa;  // the quote of the quoted text we are in; null outside
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!aspa.isNull()) {
            saida += c;
            if (c == u'\\' && aspa != u'`' && i + 1 < sql.size()) {
                saida += sql.at(++i);  // an escaped character, the quote included
            } else if (c == aspa) {
                aspa = QChar();  // a doubled quote closes and opens again: the same text
            }
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            aspa = c;
            saida += c;
            continue;
        }
        // A comment is copied as it stands: no placeholder in it is replaced, no quote in it
        // opens a text.
        if (const qsizetype fim = fimDoComentario(sql, i); fim > i) {
            saida += QStringView(sql).mid(i, fim - i);
            i = fim - 1;
            continue;
        }
        if (c == u':' && i + 1 < sql.size() && letraDeNome(sql.at(i + 1))) {
            qsizetype fim = i + 1;
            while (fim < sql.size() && letraDeNome(sql.at(fim))) {
                ++fim;
            }
            saida += literal(sql.mid(i + 1, fim - i - 1));
            i = fim - 1;
            continue;
        }
        saida += c;
    }
    return saida;
}
