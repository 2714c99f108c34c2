#pragma once

#include "servidor/query.h"
#include "valores/dinheiro.h"

#include <QDate>
#include <QString>
#include <vector>

struct EstadoCaixa;

// A tender of a finished sale as its receipt prints it: "DINHEIRO" holds what the customer handed
// over (the change is printed apart), the PIX line its charge's ids.
struct FormaDaVenda {
    QString rotulo;
    Dinheiro valor;
    QString txid;
    QString e2eid;
    std::vector<Dinheiro> parcelas;  // the credit card's instalments, in order
};

// The instalments as the receipt prints them under the card's line: "3 x 53,30", or
// "2 x 33,33 + 1 x 33,34" when the last one carries the remainder; empty for a single payment.
QString DescreveParcelas(const std::vector<Dinheiro>& parcelas);

// The statement that reads a sale's tenders from its own rows (tender rows by currency type,
// exchange credits it took, its PIX charge), for `numped`. `comPix`: the shop has the PIX charges'
// table.
void ConsultaFormasDaVenda(Query& q, qint64 numped, bool comPix);
// Those rows as the receipt's tender lines, in a fixed order (cash, PIX, cards, promissory note,
// cheque, the other currencies, exchange credit); `troco` is added back to the cash.
std::vector<FormaDaVenda> FormasDaVenda(Query& q, Dinheiro troco);
// The same sums over the final sales of a period (the sales report's split).
void ConsultaFormasDoPeriodo(Query& q, const QDate& inicio, const QDate& fim);
// The tenders of the payment the register has just finished (a sale closed in contingency has no
// rows yet).
std::vector<FormaDaVenda> FormasDoEstado(const EstadoCaixa& estado);
