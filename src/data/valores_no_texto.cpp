#include "valores_no_texto.h"

namespace {

bool letraDeNome(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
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
