/*
 * Two deferred updates over a sale's item rows that must run in this order: EspalhaDesconto writes
 * each item's discount share into DescGlobal, which RecalculaComissoes then subtracts before
 * applying the percentage.
 */
#include "comissoes.h"

#include "servidor/query.h"

void EspalhaDesconto(Conexao& conexao, qint64 numped) {
    Query q(conexao);
    q.SQL = QStringList{"update pedido,pedidoitens",
                        " set  pedidoitens.DescGlobal= "
                        "round((pedidoitens.vlliq*(pedido.vldesconto*100)/pedido.vltotal)/100,2)",
                        " where pedido.numped= pedidoitens.numped", " and pedido.numped=:numped"};
    q.ParamByName("numped", numped);
    q.ExecSQLAdiado();
}

void RecalculaComissoes(Conexao& conexao, qint64 numped) {
    Query q(conexao);
    q.SQL = QStringList{"update pedidoitens",
                        " set   vlcomissao= round((vlliq-DescGlobal)*(perComissao/100),2)",
                        " where numped=:numped", " and perComissao>0"};
    q.ParamByName("numped", numped);
    q.ExecSQLAdiado();
}
