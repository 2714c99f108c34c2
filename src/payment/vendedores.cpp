/*
 * Reads the salesperson list through a query prepared by ConsultaVendedores and writes the chosen
 * salesperson's code to a sale. ListaVendedores copies each row into a Vendedor in the order the
 * query returns. GravaVendedorDaVenda updates pedido joined to pedidoitens, so it changes a sale
 * only when that sale has items.
 */
#include "vendedores.h"

#include "selling/configuracoes.h"
#include "servidor/query.h"
#include "valores/texto.h"

std::vector<Vendedor> ListaVendedores(Conexao& conexao) {
    Query qryVendedores(conexao);
    ConsultaVendedores(qryVendedores);
    qryVendedores.OpenLembrado();
    std::vector<Vendedor> lista;
    for (qryVendedores.First(); !qryVendedores.Eof(); qryVendedores.Next()) {
        lista.push_back({qryVendedores.FieldByName("codfunc").AsString(),
                         qryVendedores.FieldByName("nome").AsString(),
                         qryVendedores.FieldByName("tipovendedor").AsString()});
    }
    return lista;
}

void GravaVendedorDaVenda(Conexao& conexao, const QString& numPed, const QString& codfunc) {
    Query qryEu(conexao);
    qryEu.SQL =
        QStringList{"update pedido,pedidoitens set", " pedido.codfunc=:codfunc",
                    " where pedido.numped=:numped", " and pedido.numped=pedidoitens.numped"};
    qryEu.ParamByName("codfunc", SoNumeros(codfunc).toLongLong());
    qryEu.ParamByName("numped", SoNumeros(numPed).toLongLong());
    qryEu.ExecSQL();
}
