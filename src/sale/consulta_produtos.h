#pragma once

#include "data/query.h"

class Caixa;

// The product search: active products whose description or barcode contains a text, and the
// choice that hands a product back to the register.
class ConsultaProdutos {
public:
    explicit ConsultaProdutos(Caixa& caixa);

    // Lists the products for the text as typed (upper case); % and _ are taken literally.
    void Edit1Change(const QString& texto);
    Query& Resultado() { return resultado_; }

    // Chooses the product of a result row. False when it cannot be sold ("Produto sem preço de
    // venda" was shown) and the window stays open.
    bool Escolhe(int linha);
    // The exit command.
    void btnSairClick();

private:
    Caixa& caixa_;
    Query resultado_;
    Query parametros_;
};
