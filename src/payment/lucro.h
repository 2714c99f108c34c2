#pragma once

#include <QString>

class Conexao;

// RecalcularLucro: every item of the sale gets its product's current cost and its profit in
// value and percentage; then the sale gets its cost and profit totals. A sale whose net total is
// 0 gets a real profit percentage of 0.
void RecalcularLucro(Conexao& conexao, const QString& ped);
