#pragma once

#include <QtGlobal>

class Conexao;

// What an earlier finishing (F6) wrote for a sale that is not final yet: cancelling the sale
// takes it along, a finishing removes it before writing its own.

// Inside a transaction: the credits a sale holds (taken by an earlier finishing of it) are free
// again. Only those rows are touched, found through their index.
void DevolveCreditosDaVenda(Conexao& conexao, qint64 numped);

// Inside a transaction: the payment rows of a sale that is not final (cadformapag, and its
// unsettled receivables), as an earlier finishing wrote them; a finishing writes its own after
// this, cancelling the sale takes them along.
void ApagaPagamentoDaVenda(Conexao& conexao, qint64 numped);
