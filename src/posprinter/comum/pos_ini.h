#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// A profile (INI) text: [section] headers and key=value lines, names compared without regard to
// case, values kept as they stand (commas included, unlike QSettings' lists).
class ArquivoIni {
public:
    static ArquivoIni DeTexto(const QString& texto);
    // An empty profile when the file does not exist.
    static ArquivoIni DeArquivo(const QString& caminho);

    bool Tem(const QString& secao, const QString& chave) const;
    QString Valor(const QString& secao, const QString& chave,
                  const QString& padrao = QString()) const;
    // Decimal integers; `padrao` when missing or not a number.
    int Inteiro(const QString& secao, const QString& chave, int padrao) const;
    // 1 and 0; any non-zero integer reads as true; `padrao` when missing or not a number.
    bool Booleano(const QString& secao, const QString& chave, bool padrao) const;
    void Define(const QString& secao, const QString& chave, const QString& valor);
    QString Texto() const;
    // Keys of a section, in file order.
    QStringList Chaves(const QString& secao) const;
    QStringList Secoes() const;

private:
    struct Secao {
        QString nome;
        QList<QPair<QString, QString>> valores;
        QHash<QString, qsizetype> indice;  // lower-case key -> position in valores
    };
    const Secao* secao(const QString& nome) const;
    const QString* valor(const QString& secao, const QString& chave) const;
    QList<Secao> secoes_;
    QHash<QString, qsizetype> indice_;  // lower-case section name -> position in secoes_
};
