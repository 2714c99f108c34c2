#pragma once

#include "servidor/query.h"

#include <QDate>
#include <QImage>

class Caixa;
class ImpressaoVenda;

// The reprint of finished sales: the list of a date range and the documents printed again for
// the chosen sale, always on the receipt printer.
class Reimpressao {
public:
    Reimpressao(Caixa& caixa, ImpressaoVenda& impressao);

    Query qryLista;
    // btnPesquisarClick: final, not cancelled, with a positive net value; newest first.
    void Pesquisa(const QDate& inicio, const QDate& fim);

    // The three print commands for a sale of the list (nothing for an empty list).
    void DBGrid1DblClick(qint64 numped);  // receipt and picking list
    void i1Click(qint64 numped);          // receipt
    void I2Click(qint64 numped);          // picking list
    // The receipt bytes a reprint would send, for the preview (no question, nothing printed).
    QByteArray BytesDoCupom(qint64 numped);
    // Those bytes drawn as the paper of the configured printer.
    QImage PreviaDoCupom(qint64 numped);

private:
    void carrega(qint64 numped);
    QString provisorio(qint64 numped);

    Caixa& caixa_;
    ImpressaoVenda& impressao_;
};
