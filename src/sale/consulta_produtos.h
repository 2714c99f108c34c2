#pragma once

#include "data/query.h"

#include <vector>

class Caixa;

// The product search: active products whose description or barcode contains a text, by
// description, and the choice that hands a product back to the register. The rows come a page
// at a time, so a shop of any size opens the list at once.
class ConsultaProdutos {
public:
    static constexpr int TamanhoPagina = 200;

    // One row of the list.
    struct Linha {
        QString codprod, referencia, marca, ean13, descricao, qtestoque;
        double punit = 0;
    };

    explicit ConsultaProdutos(Caixa& caixa);

    // Lists the first page of products for the text as typed (upper case); % and _ are taken
    // literally.
    void Edit1Change(const QString& texto);
    // The next page of the same search; false when there was none.
    bool CarregaMais();
    bool TemMais() const { return temMais_; }
    const std::vector<Linha>& Linhas() const { return linhas_; }
    // The rows of the last page read.
    Query& Resultado() { return resultado_; }

    // Chooses the product of a result row. False when it cannot be sold ("Produto sem preço de
    // venda" was shown) and the window stays open.
    bool Escolhe(int linha);
    // The exit command.
    void btnSairClick();

private:
    void carregaPagina();

    Caixa& caixa_;
    Query resultado_;
    Query parametros_;
    QString texto_;
    std::vector<Linha> linhas_;
    bool temMais_ = false;
};
