// The scan of a barcode on an open sale in one round trip: the product's lookup, the lock and the
// check that the sale is still open, the stock, the item, the totals, the read of the new row and
// the COMMIT travel together. The server writes the item only for a product the lookup finds
// sellable as it stands: a price of whole cents above zero and within the limit, and not one the
// checkout scale must weigh. Otherwise nothing is written, and the scan goes on the usual way
// with the product read.
#include "caixa.h"
#include "consulta_produto.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

#include <QRegularExpression>

namespace {

// EAN-8 and longer: a shorter number is an internal code, which the chain of tries finds.
constexpr qsizetype kMenorCodigoDeBarras = 8;

// A quantity the server multiplies exactly as the register does: up to four decimals.
bool quantidadeExata(const QString& quantidade) {
    static const QRegularExpression exata(QStringLiteral("^[0-9]{1,5}(\\.[0-9]{1,4})?$"));
    return exata.match(quantidade).hasMatch();
}

}  // namespace

bool Caixa::leituraRapida() {
    qryProduto.Close();
    const QString codigo = Tela.Edit1.trimmed();
    const auto quantidade = LerNumeroTela(RetiraPonto(Tela.EditNum15));
    const QString Q = TrocaVirgula(RetiraPonto(Tela.EditNum15));
    if (EmContingencia() || conexao_.EmTransacao() || !Estado.CupomAberto || codigo.isEmpty() ||
        codigo != SoNumeros(codigo) || codigo.size() < kMenorCodigoDeBarras || !quantidade ||
        !QuantidadeValida(*quantidade) || !quantidadeExata(Q) ||
        qryParametros.FieldByName("CodProdNFe").AsString() == "R") {
        return false;
    }
    const bool balancaPesa = LePesoDaBalanca && !Estado.QuantidadeDigitada;
    const QHash<QString, QVariant> parametros{
        {"codigo", codigo}, {"quantidadeFaixa", *quantidade}, {"maximo", kPrecoMaximo}};
    auto liga = [&parametros](Query& q) {
        for (auto it = parametros.cbegin(); it != parametros.cend(); ++it) {
            q.ParamByName(it.key(), it.value());
        }
    };
    qryProduto.SQL = QStringList{"select *, " + ConsultaProduto::kPrecoFaixa + " PrecoFaixa"} +
                     ConsultaProduto::PorCodigoDeBarras();
    liga(qryProduto);
    // The product and its price, when the server may write the item on its own.
    Query vendavel(conexao_);
    vendavel.SQL = QStringList{"set @item_codprod := null, @item_preco := null"};
    Query escolhe(conexao_);
    escolhe.SQL =
        QStringList{"select codprod, preco into @item_codprod, @item_preco from (",
                    " select cadprod.codprod, cadprod.und, coalesce(" +
                        ConsultaProduto::kPrecoFaixa + ", cadprod.punit) preco"} +
        ConsultaProduto::PorCodigoDeBarras() +
        QStringList{") achado where preco > 0 and preco <= :maximo and preco = round(preco, 2)",
                    balancaPesa ? " and " + ConsultaProduto::kNaoPesado : QString()};
    liga(escolhe);

    ItemAGravar item;
    item.comandosAntes = {&vendavel, &escolhe};
    item.leiturasAntes = {&qryProduto};
    item.codprod = QStringLiteral("@item_codprod");
    item.seExistir = item.codprod;
    item.preco = QStringLiteral("cast(cast(@item_preco as decimal(20,2)) as decimal(65,30))");
    item.valor =
        QStringLiteral("round(cast(@item_preco as decimal(20,2)) * cast(:q as decimal(20,4)), 2)");
    item.quantidade = Q;
    if (!gravaItem(item)) {
        return false;
    }
    // What the screen shows of the item, as the usual way shows it; the product read again when
    // the batch's reply was lost after it wrote the item.
    if (!qryProduto.Active()) {
        qryProduto.Open();
    }
    const Campo faixa = qryProduto.FieldByName("PrecoFaixa");
    const double preco =
        faixa.IsNull() ? qryProduto.FieldByName("punit").AsFloat() : faixa.AsFloat();
    Tela.lblProd = qryProduto.FieldByName("descricao").AsString();
    Tela.lblUnitario = FormatFloat("##,##0.00", preco);
    Tela.lblSubTotal = FormatFloat(
        "##,##0.00",
        Dinheiro::DeDouble(preco).VezesEmCentavos(Dinheiro::DeDouble(*quantidade)).ParaDouble());
    Estado.DescontoVenda = "0";
    Estado.CodVendedorVenda = "0";
    return true;
}
