/*
 * Reads and writes INI profile text, keeping every section and key in file order alongside
 * lower-case hash indexes so lookups ignore case. DeTexto and DeArquivo build a profile by routing
 * each key=value line through Define, which also serves later edits. The private lookups secao and
 * valor back every reader, and Texto writes the sections back out in their stored order.
 */
#include "pos_ini.h"

#include <QFile>

ArquivoIni ArquivoIni::DeTexto(const QString& texto) {
    ArquivoIni ini;
    QString atual;
    // Lines are split on LF only; trimming then drops a trailing CR, so CRLF files read the same.
    // Lines starting with ';' or '#' are skipped.
    for (QString linha : texto.split(u'\n')) {
        linha = linha.trimmed();
        if (linha.isEmpty() || linha.startsWith(u';') || linha.startsWith(u'#')) {
            continue;
        }
        if (linha.startsWith(u'[') && linha.endsWith(u']')) {
            // A repeated header, in any case, reuses the first section, so its keys merge and the
            // first spelling is kept. A "[]" header leaves the name empty, and the key lines after
            // it are dropped.
            atual = linha.mid(1, linha.size() - 2).trimmed();
            if (!ini.secao(atual)) {
                ini.indice_.insert(atual.toLower(), ini.secoes_.size());
                ini.secoes_.append({atual, {}, {}});
            }
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        // The split is at the first '=', so a value may itself contain '='. Lines with '=' at
        // position 0, or before any header, are ignored. A repeated key overwrites the earlier
        // value.
        if (igual > 0 && !atual.isEmpty()) {
            ini.Define(atual, linha.left(igual).trimmed(), linha.mid(igual + 1).trimmed());
        }
    }
    return ini;
}

ArquivoIni ArquivoIni::DeArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened gives an empty profile, not an error; its contents are
        // decoded as UTF-8.
        return {};
    }
    return DeTexto(QString::fromUtf8(f.readAll()));
}

// Sections and keys are found through their lower-case indexes: reading a file is one pass.
const ArquivoIni::Secao* ArquivoIni::secao(const QString& nome) const {
    const auto i = indice_.constFind(nome.toLower());
    return i == indice_.constEnd() ? nullptr : &secoes_.at(*i);
}

const QString* ArquivoIni::valor(const QString& secao, const QString& chave) const {
    const Secao* s = this->secao(secao);
    if (!s) {
        return nullptr;
    }
    const auto i = s->indice.constFind(chave.toLower());
    return i == s->indice.constEnd() ? nullptr : &s->valores.at(*i).second;
}

bool ArquivoIni::Tem(const QString& secao, const QString& chave) const {
    return valor(secao, chave) != nullptr;
}

QString ArquivoIni::Valor(const QString& secao, const QString& chave, const QString& padrao) const {
    const QString* v = valor(secao, chave);
    return v ? *v : padrao;
}

int ArquivoIni::Inteiro(const QString& secao, const QString& chave, int padrao) const {
    bool ok = false;
    // A missing key reads as an empty string, which fails toInt, so missing and non-numeric values
    // both give padrao.
    const int v = Valor(secao, chave).toInt(&ok);
    return ok ? v : padrao;
}

bool ArquivoIni::Booleano(const QString& secao, const QString& chave, bool padrao) const {
    bool ok = false;
    const int v = Valor(secao, chave).toInt(&ok);
    // "2" gives true, "0" gives false, and "sim" gives padrao.
    return ok ? v != 0 : padrao;
}

void ArquivoIni::Define(const QString& secao, const QString& chave, const QString& valor) {
    const QString nomeSecao = secao.toLower();
    auto i = indice_.constFind(nomeSecao);
    if (i == indice_.constEnd()) {
        // A new section or key keeps the spelling it is first given; later calls that differ only
        // in case update it in place, keeping its position.
        secoes_.append({secao, {}, {}});
        i = indice_.insert(nomeSecao, secoes_.size() - 1);
    }
    Secao& s = secoes_[*i];
    const QString nomeChave = chave.toLower();
    const auto k = s.indice.constFind(nomeChave);
    if (k != s.indice.constEnd()) {
        s.valores[*k].second = valor;
        return;
    }
    s.valores.append({chave, valor});
    s.indice.insert(nomeChave, s.valores.size() - 1);
}

QString ArquivoIni::Texto() const {
    QString texto;
    for (const Secao& s : secoes_) {
        // Each line ends in CRLF and each section ends in a blank line; sections without keys are
        // still written.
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
