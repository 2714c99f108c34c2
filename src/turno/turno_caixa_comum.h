#pragma once

// What the till's day's files share: which sales count, money as the server sums it, and what
// the database records.
#include "servidor/campo.h"
#include "servidor/conexao.h"
#include "servidor/query.h"
#include "valores/dinheiro.h"

namespace TurnoCaixaComum {

constexpr int kTabelaInexistente = 1146;

// A sale that counts in a session: final, not cancelled by the back office.
constexpr const char* kVendaFinal = "pedido.Estatistica='S' and pedido.dtcancel is null";

inline Dinheiro dinheiro(const Campo& campo) {
    return Dinheiro::DeDouble(campo.AsFloat()).Arredondado(2);
}

// Whether vendacaixa records the machine that opened each sale (as caixaturno its sessions').
inline bool vendasComMaquina(Conexao& conexao) {
    Query q(conexao);
    q.SQL = QStringList{"select count(*) n from information_schema.columns where table_schema =",
                        " database() and table_name = 'vendacaixa' and column_name = 'maquina'"};
    q.OpenLembrado();
    return q.FieldByName("n").AsInteger() > 0;
}

}  // namespace TurnoCaixaComum
