#pragma once

#include <QtGlobal>

class Conexao;

// Spreads the sale's discount (pedido.vldesconto) over its items (DescGlobal), in proportion to
// each item's value against pedido.vltotal, rounded to cents.
void EspalhaDesconto(Conexao& conexao, qint64 numped);

// Each item with a commission percentage gets its commission on the value less its share of the
// discount, rounded to cents.
void RecalculaComissoes(Conexao& conexao, qint64 numped);
