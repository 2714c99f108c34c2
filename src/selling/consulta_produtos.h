#pragma once

#include "servidor/query.h"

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

    // Rows read at once, and whether more follow them.
    struct Pagina {
        std::vector<Linha> linhas;
        bool temMais = false;
    };

    explicit ConsultaProdutos(Caixa& caixa);

    // The page of the search for a text that starts after the first `inicio` rows, read with a
    // query of any connection (a search running beside the register uses one of its own).
    static Pagina LePagina(Query& query, const QString& texto, qint64 inicio);

    // Lists the first page of products for the text as typed (upper case); % and _ are taken
    // literally.
    void Edit1Change(const QString& texto);
    // Shows the first page of a text read elsewhere, as Edit1Change would have read it.
    void Adota(const QString& texto, Pagina primeira);
    // The next page of the same search; false when there was none.
    bool CarregaMais();
    bool TemMais() const { return temMais_; }
    // The text whose rows are listed.
    const QString& Texto() const { return texto_; }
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
