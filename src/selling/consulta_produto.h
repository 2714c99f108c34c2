#pragma once

#include <QString>
#include <QStringList>

// Statements of the product lookup that the scan's two ways (the chain of tries, and the scan in
// one round trip) share.
namespace ConsultaProduto {

// The price of the quantity tier (PrecoQtde) that :quantidadeFaixa reaches, for a row of cadprod:
// null when there is none, or no quantity.
inline const QString kPrecoFaixa = QStringLiteral(
    "(select PrecoQtde.preco from PrecoQtde where PrecoQtde.codprod = cadprod.codprod"
    " and :quantidadeFaixa >= PrecoQtde.qtde order by PrecoQtde.qtde desc limit 1)");

// A row of cadprod (its `und`) not sold by the kilo: its unit, without the blanks around it (tabs
// and line ends too, as the register trims it) and in any case, is not "KG".
inline const QString kNaoPesado = QStringLiteral(
    "coalesce(upper(regexp_replace(und, '^[[:space:]]+|[[:space:]]+$', '')), '') <> 'KG'");

// From its FROM on: an active product by its barcode or a further barcode (:codigo). The two
// indexed halves, the product's own barcode first, replace the OR across the joined tables, which
// no index serves; the row is the same. The local copy's engine reads the same statement.
inline QStringList PorCodigoDeBarras() {
    return {" from cadprod",
            "left join codbarras on cadprod.codprod = codbarras.codprod",
            " where cadprod.codprod = coalesce(",
            "   (select codprod from cadprod where ean13 = :codigo",
            "     and Excluido='N' and foradelinha='N' limit 1),",
            "   (select cadprod.codprod from codbarras join cadprod",
            "     on cadprod.codprod = codbarras.codprod where codbarras.codbarras = :codigo",
            "     and cadprod.Excluido='N' and cadprod.foradelinha='N' limit 1))",
            " LIMIT 1"};
}

}  // namespace ConsultaProduto
