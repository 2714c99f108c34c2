#pragma once

#include "pagamento.h"
#include "valores/dinheiro.h"

#include <QDate>
#include <QString>
#include <vector>

class Conexao;

// One receivable to write: a tender, or one instalment of the credit card.
struct Parcela {
    qint64 MOEDA = 0;  // cadmoeda.codmoeda of the tender's type; 0 when the shop has none
    Dinheiro VALOR;
    QDate VENCIMENTO;
    QString PARCELA;  // "1" to "6"
    int QTPARCELAS = 1;
    QString TIPO;  // the tender's type: "D", "PX", "PR", "CD", "CC"
};

// The first currency of a type ('D', 'PX', 'PR', 'CD', 'CC', ...) in codmoeda order; 0 when the
// shop has none of that type.
qint64 MoedaDoTipo(Conexao& conexao, const QString& tipo);

// CalculaParcelas: cash (less the change; negative when the change exceeds the cash handed),
// PIX, promissory note, debit card and the credit card split into `parcelas` instalments (the
// remainder on the last; instalment i due i months after `hoje`), each tender above 0 in this
// order. The exchange credit gives no row.
std::vector<Parcela> CalculaParcelas(Conexao& conexao, const Pagamento::Copias& valores,
                                     int parcelas, const QDate& hoje);
