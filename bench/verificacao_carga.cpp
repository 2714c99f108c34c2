/*
 * Checks what several registers reported after a load against what the database holds, and
 * collects every mismatch as a message in falhas instead of stopping at the first. For each closed
 * sale, VerificaCarga compares the summed quantity per product in pedidoitens with what the
 * register sold. It also checks that the sale is marked closed and that its receivables add up to
 * its net value. Each cancelled sale must have no item left. It then checks the stock of the whole
 * catalogue and compares the number of closed pedidos with the number of sales reported. Each
 * helper runs one query on the shared connection.
 */
#include "verificacao_carga.h"

#include "servidor/query.h"

#include <QSet>

#include <cmath>

namespace {

// Quantities are summed per product, so a product scanned twice in one sale becomes one entry,
// like the register's map. A sale with no rows gives an empty map.
QMap<qint64, double> itensNoBanco(Conexao& conexao, qint64 numped) {
    Query q(conexao);
    q.SQL = QStringList{"select codprod, sum(qt) qt from pedidoitens where numped=:n",
                        "group by codprod"};
    q.ParamByName("n", numped);
    q.Open();
    QMap<qint64, double> itens;
    for (q.First(); !q.Eof(); q.Next()) {
        itens[q.FieldByName("codprod").AsInteger()] = q.FieldByName("qt").AsFloat();
    }
    return itens;
}

// Each item is written as quantity x product, so {7: 2.0} gives "2x7". QMap keeps keys in
// ascending order, so equal maps are described the same way.
QString descreve(const QMap<qint64, double>& itens) {
    QStringList partes;
    for (auto i = itens.cbegin(); i != itens.cend(); ++i) {
        partes << QString("%1x%2").arg(i.value()).arg(i.key());
    }
    return partes.join(' ');
}

// Returns false if the pedido row is missing, if Estatistica is not "S", or if net value and
// receivables differ by half a cent or more. Through ifnull, a sale with no receivables counts as
// 0 received.
bool recebiveisFecham(Conexao& conexao, qint64 numped) {
    Query q(conexao);
    q.SQL = QStringList{
        "select p.vlliquido, ifnull((select sum(vlliq) from contasreceber where "
        "numped=p.numped),0) recebido, p.Estatistica from pedido p where p.numped=:n"};
    q.ParamByName("n", numped);
    q.Open();
    return !q.Eof() && q.FieldByName("Estatistica").AsString() == "S" &&
           std::abs(q.FieldByName("vlliquido").AsFloat() - q.FieldByName("recebido").AsFloat()) <
               0.005;
}

// The query must name its result column n, and only the first row is read.
qint64 numero(Conexao& conexao, const QString& sql, const char* parametro = nullptr,
              const QVariant& valor = {}) {
    Query q(conexao);
    q.SQL = QStringList{sql};
    if (parametro) {
        q.ParamByName(parametro, valor);
    }
    q.Open();
    return q.FieldByName("n").AsInteger();
}

}  // namespace

VerificacaoCarga VerificaCarga(Conexao& conexao, const std::vector<VendasDeUmCaixa>& caixas,
                               double estoqueInicial) {
    VerificacaoCarga v;
    QSet<qint64> numeros;
    for (const VendasDeUmCaixa& caixa : caixas) {
        for (auto venda = caixa.encerradas.cbegin(); venda != caixa.encerradas.cend(); ++venda) {
            ++v.vendas;
            // A duplicate number is reported but still counted in vendas, so numeros ends up
            // smaller than vendas.
            if (numeros.contains(venda.key())) {
                v.falhas << QString("venda %1 em dois caixas").arg(venda.key());
            }
            numeros.insert(venda.key());
            // The maps compare exactly, doubles included, so an extra or missing product also
            // fails.
            const QMap<qint64, double> noBanco = itensNoBanco(conexao, venda.key());
            if (noBanco != venda.value()) {
                v.falhas << QString(
                                "venda %1: itens diferem do que o caixa vendeu (banco %2; "
                                "caixa %3; falhas durante a venda: %4)")
                                .arg(venda.key())
                                .arg(descreve(noBanco), descreve(venda.value()),
                                     caixa.ocorrencias.value(venda.key()).join(" | "));
            }
            if (!recebiveisFecham(conexao, venda.key())) {
                v.falhas << QString(
                                "venda %1: recebíveis diferentes do valor líquido (falhas "
                                "durante a venda: %2)")
                                .arg(venda.key())
                                .arg(caixa.ocorrencias.value(venda.key()).join(" | "));
            }
        }
        for (qint64 cancelada : caixa.canceladas) {
            if (numero(conexao, "select count(*) n from pedidoitens where numped=:n", "n",
                       cancelada) != 0) {
                v.falhas << QString("venda cancelada %1 ainda tem itens").arg(cancelada);
            }
        }
    }
    v.numeros = numeros.size();
    // qtestoque: the quota is given back by a cancelled sale but not by a cancelled item (as
    // the register has always done), so only the stock itself must close.
    v.derivaEstoque = numero(conexao,
                             "select count(*) n from cadprod p where p.qtestoque + ifnull((select "
                             "sum(qt) from pedidoitens i where i.codprod=p.codprod),0) <> :inicial",
                             "inicial", estoqueInicial);
    // A product closes when its current stock plus everything in pedidoitens equals the starting
    // stock. For example, starting at 1000 with 3 sold, 997 + 3 = 1000.
    if (v.derivaEstoque != 0) {
        v.falhas << QString("%1 produtos com estoque que não fecha").arg(v.derivaEstoque);
    }
    // This counts every closed pedido in the database, not only the ones these registers reported.
    const qint64 finais = numero(conexao, "select count(*) n from pedido where Estatistica='S'");
    if (finais != v.vendas) {
        v.falhas
            << QString("%1 vendas encerradas no banco, %2 nos caixas").arg(finais).arg(v.vendas);
    }
    return v;
}
