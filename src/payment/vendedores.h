#pragma once

#include <QString>
#include <vector>

class Conexao;

// One entry of the salesperson list: the pseudo-row "<< NENHUM >>" (code 0, type 'I') or an
// active employee who earns commission.
struct Vendedor {
    QString codfunc = QStringLiteral("0");
    QString nome = QStringLiteral("<< NENHUM >>");
    QString tipovendedor = QStringLiteral("I");
};

// The salesperson list of the salesperson window and of the payment window's drop-down
// (qryVendedores), ordered by name: "<< NENHUM >>" comes first.
std::vector<Vendedor> ListaVendedores(Conexao& conexao);

// The salesperson window's choice written to the sale (pedido.codfunc); a sale without items is
// left as it is.
void GravaVendedorDaVenda(Conexao& conexao, const QString& numPed, const QString& codfunc);
