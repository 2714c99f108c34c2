/*
 * Decodes in-store scale labels. SetCodificacao stores the pattern and its prefix. Desmembrar
 * checks that the label is 13 ASCII digits with a valid check digit, then cuts the C, P and T runs
 * out by position, optionally recomputing the total or the weight from a unit price.
 */
#include "in_store.h"

#include <stdexcept>

void TInStore::SetCodificacao(const QString& padrao) {
    codificacao_ = padrao;
    const qsizetype c = padrao.indexOf(u'C');
    prefixo_ = c > 0 ? padrao.left(c) : QString();
}

int TInStore::DigitoEan13(const QString& dozeDigitos) {
    int soma = 0;
    for (int i = 0; i < 12; ++i) {
        const int d = dozeDigitos.at(i).digitValue();
        // Even positions weigh 1 and odd ones 3: "400638133393" sums to 89, so the digit is (10 -
        // 9) % 10 = 1. The outer modulo turns a sum ending in 0 into 0 rather than 10.
        soma += (i % 2 == 0) ? d : 3 * d;
    }
    return (10 - soma % 10) % 10;
}

void TInStore::Desmembrar(const QString& pCodigoEtiqueta) {
    if (codificacao_.size() < 13) {
        throw std::invalid_argument("Codificação inválida!");
    }
    if (pCodigoEtiqueta.size() < 13) {
        throw std::invalid_argument("Código EAN13 inválido!");
    }
    bool valido = pCodigoEtiqueta.size() == 13;
    for (QChar c : pCodigoEtiqueta) {
        valido = valido && c.isDigit() && c.digitValue() >= 0 && c.unicode() < 128;
    }
    if (!valido || DigitoEan13(pCodigoEtiqueta) != pCodigoEtiqueta.at(12).digitValue()) {
        throw std::invalid_argument("Digito verificador do código EAN13 inválido!");
    }
    Codigo.clear();
    DV.clear();
    Peso = Total = 0;
    auto corte = [this, &pCodigoEtiqueta](QChar letra) {
        const qsizetype inicio = codificacao_.indexOf(letra);
        // Each run starts at the letter's first position and is as long as the number of times the
        // letter appears in the pattern: P digits "001250" give 1.25 kg.
        return inicio < 0 ? QString() : pCodigoEtiqueta.mid(inicio, codificacao_.count(letra));
    };
    Codigo = corte(u'C');
    Peso = corte(u'P').toLongLong() / 1000.0;
    Total = corte(u'T').toLongLong() / 100.0;
    if (OnGetPrecoUnitario) {
        const double preco = OnGetPrecoUnitario(Codigo);
        if (preco > 0) {
            if (Peso > 0) {
                Total = preco * Peso;
            }
            if (Total > 0 && Peso == 0) {
                Peso = Total / preco;
            }
        }
    }
    DV = pCodigoEtiqueta.right(1);
}
