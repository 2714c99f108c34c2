/*
 * Recomputes the cost and profit of a stored sale from the products' current costs, first per item
 * and then as totals on the sale row. Costs and quantities go to the database as decimal text, so
 * the server does its own decimal arithmetic on them. Unit price, quantity and cost are multiplied
 * in fixed point for the profit.
 */
#include "lucro.h"

#include "servidor/query.h"
#include "valores/dinheiro.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

namespace {

// A number of the database as its text with a decimal point ("2.5"); what cannot be read is 0.
QString textoSql(const Campo& campo) {
    // The value is checked only by parsing it as a double. The original text is kept, so the
    // server receives all of its digits and not a rounded double.
    const QString texto = TrocaVirgula(campo.AsString());
    bool ok = false;
    texto.toDouble(&ok);
    return ok ? texto : QStringLiteral("0");
}

}  // namespace

void RecalcularLucro(Conexao& conexao, const QString& ped) {
    // Any non-digit characters in the sale code are dropped before conversion. A sale that does
    // not exist leaves nothing changed.
    const qint64 numped = SoNumeros(ped).toLongLong();
    Query venda(conexao);
    venda.SQL = QStringList{"select * from pedido where numped=:numped"};
    venda.ParamByName("numped", numped);
    venda.Open();
    if (venda.IsEmpty()) {
        return;
    }
    Query itens(conexao);
    itens.SQL =
        QStringList{"select coditem, codprod, qt, punit from pedidoitens where numped=:numped"};
    itens.ParamByName("numped", numped);
    itens.Open();
    // Each item opens its own product query, so there is one database lookup per item. An item
    // whose product is gone keeps its old cost and profit.
    for (itens.First(); !itens.Eof(); itens.Next()) {
        Query produto(conexao);
        produto.SQL =
            QStringList{"select ifnull(pcusto,0) pcusto from cadprod ", "where codprod=:codprod"};
        produto.ParamByName("codprod", itens.FieldByName("codprod").AsInteger());
        produto.Open();
        if (produto.IsEmpty()) {
            continue;
        }
        const QString custoTexto = textoSql(produto.FieldByName("pcusto"));
        const QString qtTexto = textoSql(itens.FieldByName("qt"));
        const Dinheiro preco = Dinheiro::DeDouble(itens.FieldByName("punit").AsFloat());
        const Dinheiro quantidade = Dinheiro::DeDouble(qtTexto.toDouble());
        const Dinheiro custo = Dinheiro::DeDouble(custoTexto.toDouble());
        // For example, punit 10, cost 6 and qt 2 give 20 - 12 = 8.
        const Dinheiro lucro = preco.Vezes(quantidade) - custo.Vezes(quantidade);
        // Margin on the price: (10 - 6) * 100 / 10 = 40. When the division gives no value, as with
        // a price of zero, the margin is 100 units of percentage (100 * 10000 fixed-point units).
        const Dinheiro percentual =
            ((preco - custo) * 100).Dividido(preco).value_or(Dinheiro::DeUnidades(100 * 10000));

        Query atualiza(conexao);
        atualiza.SQL = QStringList{
            "update pedidoitens set pcusto=cast(:custo as decimal(65,30))",
            ", vlcusto=round(cast(:qt as decimal(65,30))*cast(:custo as decimal(65,30)),2)",
            ",vllucro= round(cast(:lucro as decimal(65,30)),2)",
            ",perlucro=round(cast(:percentual as decimal(65,30)),2)",
            ",vllucroreal=round(cast(:lucro as decimal(65,30)),2)",
            ",perlucroreal=round(cast(:percentual as decimal(65,30)),2)",
            "where coditem =:coditem"};
        atualiza.ParamByName("custo", custoTexto);
        atualiza.ParamByName("qt", qtTexto);
        atualiza.ParamByName("lucro", lucro.ParaSql());
        atualiza.ParamByName("percentual", percentual.ParaSql());
        atualiza.ParamByName("coditem", itens.FieldByName("coditem").AsInteger());
        atualiza.ExecSQL();
    }
    // A sale with no items keeps its previous totals.
    if (itens.IsEmpty()) {
        return;
    }

    Query totais(conexao);
    // The join and the group by give one row for the sale. TotalLiquido is the sum of the items'
    // net values minus the sale's discount.
    totais.SQL = QStringList{
        "SELECT sum(pedidoitens.qt),",
        "ifnull((pedido.vldesconto),0) Desconto,",
        "ifnull(sum(pedidoitens.vlliq),0) TotalReal,",
        "ifnull(sum(pedidoitens.vlliq),0) - (ifnull((pedido.vldesconto),0)) TotalLiquido,",
        "ifnull(round(SUM(pedidoitens.vlcusto),2),0) vlcusto,",
        "ifnull(SUM(pedidoitens.vlcomissao),0) vlcomissao,",
        "ifnull(round(SUM(pedidoitens.QT*(pedidoitens.PUNIT-pedidoitens.VLLUCRO)),2),0) "
        "VLPCUSTOVENDA,",
        "ifnull(round( (((SUM(pedidoitens.vlliq))-SUM(pedidoitens.QT*(pedidoitens.PUNIT-"
        "pedidoitens.VLLUCRO)))*100)/(SUM(pedidoitens.vlliq)),3),0) PERLUCRO,",
        "ifnull(round(SUM(pedidoitens.PCUSTO*pedidoitens.qt),2),0) VLPCUSTOVENDAREAL,",
        "IFNULL(SUM(pedidoitens.VLLUCROREAL)-pedido.vldesconto*100/SUM(pedidoitens.vlliq),0) "
        "PERLUCROREAL",
        "FROM pedidoitens,pedido",
        "where pedido.numped=pedidoitens.numped",
        "and pedidoitens.numped=:numped",
        "group by pedido.numped"};
    totais.ParamByName("numped", numped);
    totais.Open();
    const double totalLiquido = totais.FieldByName("TotalLiquido").AsFloat();
    const double custoReal = totais.FieldByName("VLPCUSTOVENDAREAL").AsFloat();
    // For example, a net total of 200 and a real cost of 150 give (200 - 150) * 100 / 200 = 25.
    // The zero check keeps a sale with no net value from dividing by zero.
    const double percentualReal =
        totalLiquido == 0 ? 0 : (totalLiquido - custoReal) * 100 / totalLiquido;

    Query atualiza(conexao);
    atualiza.SQL = QStringList{"UPDATE pedido SET   ",
                               "vlcusto=            :vlcusto",
                               ",perlucro=          :perlucro",
                               ",perlucroreal =     :perlucroreal",
                               ",vlpcustovenda=     :vlpcustovenda",
                               ",vlpcustovendareal= :vlpcustovendareal",
                               " WHERE numped=      :numped"};
    atualiza.ParamByName("vlcusto", totais.FieldByName("vlcusto").AsFloat());
    atualiza.ParamByName("perlucro", totais.FieldByName("PERLUCRO").AsFloat());
    atualiza.ParamByName("perlucroreal", percentualReal);
    atualiza.ParamByName("vlpcustovenda", totais.FieldByName("VLPCUSTOVENDA").AsFloat());
    atualiza.ParamByName("vlpcustovendareal", custoReal);
    atualiza.ParamByName("numped", numped);
    atualiza.ExecSQL();
}
