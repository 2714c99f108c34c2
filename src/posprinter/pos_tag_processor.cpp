/*
 * Keeps a list of tags, each normalised to lower case between "<" and ">", and expands a text by
 * replacing each tag with what the handlers give for it. DecodificarTagsFormatacao scans left to
 * right; a simple tag goes through TraduzirTag to OnTraduzirTag, and a block tag takes the text up
 * to its "</name>", which TraduzirTagBloco decodes recursively before calling OnTraduzirTagBloco.
 * profundidade_ counts this nesting, so only top-level pieces reach OnAdicionarBlocoResposta.
 */
#include "pos_tag_processor.h"

#include <QHash>

QByteArray MinusculasAscii(QByteArray texto) {
    for (char& c : texto) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return texto;
}

void TPosTags::Adiciona(const QString& nome, const QString& ajuda, bool ehBloco) {
    // Names are trimmed, lower-cased and given a missing "<" or ">": " N " becomes "<n>", and
    // "/fn" becomes "</fn>".
    QByteArray n = MinusculasAscii(nome.trimmed().toLatin1());
    if (!n.startsWith('<')) {
        n.prepend('<');
    }
    if (!n.endsWith('>')) {
        n.append('>');
    }
    // Duplicate names are kept; Sequencia is the 1-based place in the list.
    tags_.push_back({n, ajuda, ehBloco, static_cast<int>(tags_.size()) + 1});
}

const TPosTag* TPosTags::AcharTag(const QByteArray& nome) const {
    const QByteArray procurado = MinusculasAscii(nome);
    for (const TPosTag& t : tags_) {
        if (t.Nome == procurado) {
            return &t;
        }
    }
    return nullptr;
}

void TPosTagProcessor::AddTags(const QStringList& tags, const QStringList& ajudas, bool ehBloco) {
    for (int i = 0; i < tags.size(); ++i) {
        Tags.Adiciona(tags.at(i), i < ajudas.size() ? ajudas.at(i) : QString(), ehBloco);
    }
}

void TPosTagProcessor::RetornarTags(QStringList& lista, bool incluiAjuda) const {
    for (const TPosTag& t : Tags.Lista()) {
        QString linha = QString::fromLatin1(t.Nome);
        if (incluiAjuda) {
            if (t.EhBloco) {
                linha += " - Bloco";
            }
            linha += " - " + t.Ajuda;
        }
        lista << linha;
    }
}

TPosTagProcessor::TagEncontrada TPosTagProcessor::ProximaTagNoTexto(const QByteArray& texto,
                                                                    qsizetype posicao) {
    TagEncontrada tag;
    qsizetype inicio = texto.indexOf('<', posicao);
    if (inicio < 0) {
        return tag;
    }
    const qsizetype fim = texto.indexOf('>', inicio + 1);
    if (fim < 0) {
        return tag;
    }
    // Of several "<" before the ">", the tag starts at the last one.
    const qsizetype ultimo = texto.lastIndexOf('<', fim);
    inicio = ultimo;
    tag.inicio = inicio;
    tag.texto = MinusculasAscii(texto.mid(inicio, fim - inicio + 1));
    return tag;
}

void TPosTagProcessor::adiciona(QByteArray& resultado, const QByteArray& pedaco) const {
    if (pedaco.isEmpty()) {
        return;
    }
    resultado += pedaco;
    // Only pieces produced at the outermost level are reported, so content decoded inside a block
    // is reported once, as part of the block's translation.
    if (profundidade_ == 1 && OnAdicionarBlocoResposta) {
        OnAdicionarBlocoResposta(pedaco);
    }
}

QByteArray TPosTagProcessor::DecodificarTagsFormatacao(const QByteArray& texto) {
    if (!TraduzirTags) {
        return texto;
    }
    // The guard raises the depth for this call and lowers it again when the call ends, even when a
    // handler throws.
    struct Profundidade {
        int& p;
        explicit Profundidade(int& valor) : p(valor) { ++p; }
        ~Profundidade() { --p; }
    } profundidade(profundidade_);

    QByteArray resultado;
    qsizetype consumido = 0;
    // For a closing tag not found after some position, no later search can find it: the text
    // is scanned once however many block tags stay open.
    QHash<QByteArray, qsizetype> semFechamentoDesde;
    TagEncontrada tag = ProximaTagNoTexto(texto, 0);
    while (tag.inicio >= 0) {
        adiciona(resultado, texto.mid(consumido, tag.inicio - consumido));
        QByteArray traducao;
        qsizetype fim = tag.fim();
        const TPosTag* conhecida = Tags.AcharTag(tag.texto);
        if (!conhecida) {
            // An unknown tag is kept as written, in lower case.
            traducao = tag.texto;
        } else if (conhecida->EhBloco) {
            const QByteArray fechamento = "</" + conhecida->Nome.mid(1);
            TagEncontrada procura;
            const auto semFechamento = semFechamentoDesde.constFind(fechamento);
            // The search runs only when no earlier failed search for this closing tag started at
            // or before this tag's end.
            if (semFechamento == semFechamentoDesde.constEnd() || tag.fim() < *semFechamento) {
                procura = ProximaTagNoTexto(texto, tag.fim());
                while (procura.inicio >= 0 && procura.texto != fechamento) {
                    procura = ProximaTagNoTexto(texto, procura.fim());
                }
                if (procura.inicio < 0) {
                    semFechamentoDesde.insert(fechamento, tag.fim());
                }
            }
            // A block without its closing tag gives no translation, and consumption stops at the
            // end of the opening tag, so the opening tag is dropped and its text is scanned as
            // ordinary text.
            if (procura.inicio >= 0) {
                const QByteArray conteudo = texto.mid(tag.fim(), procura.inicio - tag.fim());
                traducao = TraduzirTagBloco(tag.texto, conteudo);
                // Scanning resumes after the closing tag; with nested blocks of the same name, the
                // first closing tag ends the outer block.
                fim = procura.fim();
            }
        } else {
            traducao = TraduzirTag(tag.texto);
        }
        adiciona(resultado, traducao);
        consumido = fim;
        tag = ProximaTagNoTexto(texto, consumido);
    }
    adiciona(resultado, texto.mid(consumido));
    return resultado;
}

QByteArray TPosTagProcessor::TraduzirTag(const QByteArray& tag) {
    QByteArray traduzida;
    if (IgnorarTags || !OnTraduzirTag) {
        return traduzida;
    }
    OnTraduzirTag(tag, traduzida);
    return traduzida;
}

QByteArray TPosTagProcessor::TraduzirTagBloco(const QByteArray& tag, const QByteArray& conteudo) {
    // "<ignorar_tags>" and IgnorarTags return the content undecoded, so any tags inside it stay as
    // text.
    if (IgnorarTags || tag == "<ignorar_tags>") {
        return conteudo;
    }
    // The content is decoded first, one level deeper, so the handler receives it with its inner
    // tags already translated.
    const QByteArray decodificado = DecodificarTagsFormatacao(conteudo);
    QByteArray traduzida;
    if (OnTraduzirTagBloco) {
        OnTraduzirTagBloco(tag, decodificado, traduzida);
    }
    return traduzida;
}
