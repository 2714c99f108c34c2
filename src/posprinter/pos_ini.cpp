/*
 * Parses, queries, edits and writes INI-style text, held as ordered sections of ordered key/value
 * pairs. DeTexto and DeArquivo build the object line by line through Define. Every lookup goes
 * through secao, which matches names without regard to case. Texto writes everything back in
 * insertion order.
 */
#include "pos_ini.h"

#include <QFile>

ArquivoIni ArquivoIni::DeTexto(const QString& texto) {
    ArquivoIni ini;
    QString atual;
    for (QString linha : texto.split(u'\n')) {
        linha = linha.trimmed();
        // Blank lines and lines starting with ';' or '#' are comments; leading spaces are trimmed
        // before the check.
        if (linha.isEmpty() || linha.startsWith(u';') || linha.startsWith(u'#')) {
            continue;
        }
        if (linha.startsWith(u'[') && linha.endsWith(u']')) {
            atual = linha.mid(1, linha.size() - 2).trimmed();
            // A repeated section header reuses the existing section, so the keys of both merge.
            if (!ini.secao(atual)) {
                ini.secoes_.append({atual, {}});
            }
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        // Keys before any section header are dropped, as are lines with no '=' or an empty key
        // ("=x" gives igual 0). Only the first '=' splits, so "a=b=c" sets a to "b=c".
        if (igual > 0 && !atual.isEmpty()) {
            ini.Define(atual, linha.left(igual).trimmed(), linha.mid(igual + 1).trimmed());
        }
    }
    return ini;
}

ArquivoIni ArquivoIni::DeArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        // An unreadable file yields an empty object, not an error.
        return {};
    }
    return DeTexto(QString::fromUtf8(f.readAll()));
}

const ArquivoIni::Secao* ArquivoIni::secao(const QString& nome) const {
    for (const Secao& s : secoes_) {
        if (s.nome.compare(nome, Qt::CaseInsensitive) == 0) {
            return &s;
        }
    }
    return nullptr;
}

bool ArquivoIni::Tem(const QString& secao, const QString& chave) const {
    if (const Secao* s = this->secao(secao)) {
        for (const auto& [k, v] : s->valores) {
            if (k.compare(chave, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
    }
    return false;
}

QString ArquivoIni::Valor(const QString& secao, const QString& chave, const QString& padrao) const {
    if (const Secao* s = this->secao(secao)) {
        for (const auto& [k, v] : s->valores) {
            if (k.compare(chave, Qt::CaseInsensitive) == 0) {
                return v;
            }
        }
    }
    return padrao;
}

int ArquivoIni::Inteiro(const QString& secao, const QString& chave, int padrao) const {
    bool ok = false;
    const int v = Valor(secao, chave).toInt(&ok);
    return ok ? v : padrao;
}

bool ArquivoIni::Booleano(const QString& secao, const QString& chave, bool padrao) const {
    bool ok = false;
    const int v = Valor(secao, chave).toInt(&ok);
    // Only integer text counts: "1" or "5" is true, "0" is false, and "true" falls back to padrao.
    return ok ? v != 0 : padrao;
}

void ArquivoIni::Define(const QString& secao, const QString& chave, const QString& valor) {
    Secao* s = const_cast<Secao*>(this->secao(secao));
    if (!s) {
        secoes_.append({secao, {}});
        s = &secoes_.last();
    }
    // A duplicate key overwrites the value in place, keeping its position and its first spelling.
    for (auto& [k, v] : s->valores) {
        if (k.compare(chave, Qt::CaseInsensitive) == 0) {
            v = valor;
            return;
        }
    }
    s->valores.append({chave, valor});
}

QString ArquivoIni::Texto() const {
    QString texto;
    for (const Secao& s : secoes_) {
        // Lines end with CRLF and a blank line follows each section; comments read by DeTexto are
        // not written back.
        texto += "[" + s.nome + "]\r\n";
        for (const auto& [k, v] : s.valores) {
            texto += k + "=" + v + "\r\n";
        }
        texto += "\r\n";
    }
    return texto;
}

QStringList ArquivoIni::Chaves(const QString& secao) const {
    QStringList chaves;
    if (const Secao* s = this->secao(secao)) {
        for (const auto& [k, v] : s->valores) {
            chaves << k;
        }
    }
    return chaves;
}

QStringList ArquivoIni::Secoes() const {
    QStringList nomes;
    for (const Secao& s : secoes_) {
        nomes << s.nome;
    }
    return nomes;
}
