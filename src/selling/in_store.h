#pragma once

#include <QString>
#include <functional>

// The decoder of in-store scale labels: EAN-13 codes whose pattern (Codificacao) tells which
// digits are the product code (C), the weight (P) and the total price (T).
class TInStore {
public:
    const QString& Codificacao() const { return codificacao_; }
    void SetCodificacao(const QString& padrao);
    // The pattern's characters before its first C (empty when it starts with C or has none).
    const QString& Prefixo() const { return prefixo_; }

    QString Codigo;
    double Peso = 0;   // kilograms
    double Total = 0;  // reais
    QString DV;        // the label's last character
    // Optional: the unit price of a product code (the register does not set it).
    std::function<double(const QString& codigo)> OnGetPrecoUnitario;

    // Decodes a label; throws std::invalid_argument with "Codificação inválida!",
    // "Código EAN13 inválido!" or "Digito verificador do código EAN13 inválido!".
    void Desmembrar(const QString& pCodigoEtiqueta);

    // The GS1 check digit of the first twelve digits of a code.
    static int DigitoEan13(const QString& dozeDigitos);

private:
    QString codificacao_;
    QString prefixo_;
};
