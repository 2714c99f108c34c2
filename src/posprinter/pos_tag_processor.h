#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One tag of the tag language: "<n>", "</ce>", "<ean13>"...
struct TPosTag {
    QByteArray Nome;  // trimmed, lower case, between "<" and ">"
    QString Ajuda;
    bool EhBloco = false;  // closed by the same name written with "</"
    int Sequencia = 0;     // 1-based place in the list
    int Tamanho() const { return Nome.size(); }
};

class TPosTags {
public:
    void Adiciona(const QString& nome, const QString& ajuda, bool ehBloco);
    // The first tag with this name (any letter case); nullptr when none.
    const TPosTag* AcharTag(const QByteArray& nome) const;
    const std::vector<TPosTag>& Lista() const { return tags_; }

private:
    std::vector<TPosTag> tags_;
};

// Scans a job's bytes and replaces every tag by what the handlers give for it.
class TPosTagProcessor {
public:
    TPosTags Tags;
    bool IgnorarTags = false;
    bool TraduzirTags = true;

    std::function<void(const QByteArray& tag, QByteArray& traduzida)> OnTraduzirTag;
    std::function<void(const QByteArray& tag, const QByteArray& conteudo, QByteArray& traduzida)>
        OnTraduzirTagBloco;
    std::function<void(const QByteArray& bloco)> OnAdicionarBlocoResposta;

    void AddTags(const QStringList& tags, const QStringList& ajudas, bool ehBloco);
    void RetornarTags(QStringList& lista, bool incluiAjuda) const;

    QByteArray DecodificarTagsFormatacao(const QByteArray& texto);
    QByteArray TraduzirTag(const QByteArray& tag);
    QByteArray TraduzirTagBloco(const QByteArray& tag, const QByteArray& conteudo);

private:
    struct TagEncontrada {
        qsizetype inicio = -1;  // position of "<"; -1 when there is none
        QByteArray texto;       // "<...>" lower case
        qsizetype fim() const { return inicio + texto.size(); }
    };
    static TagEncontrada ProximaTagNoTexto(const QByteArray& texto, qsizetype posicao);
    void adiciona(QByteArray& resultado, const QByteArray& pedaco) const;

    int profundidade_ = 0;
};

QByteArray MinusculasAscii(QByteArray texto);
