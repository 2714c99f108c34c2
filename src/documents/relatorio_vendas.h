#pragma once

#include "servidor/query.h"
#include "valores/dinheiro.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

class Conexao;
class TPosPrinter;

// The sales report of a date range: the finished sales one by one (qryFaturamento) and day by
// day (qrySintetico), the period total, and the printed detailed and summary reports with the
// cash and card split by the currency type of each sale; the detailed one also lists the sales
// rung up and cancelled at the till.
class RelatorioVendas {
public:
    explicit RelatorioVendas(Conexao& conexao);
    // A column "provisorio" for a select from pedido: the number a sale sold in contingency
    // printed on its receipt (empty for the others).
    static const char* const kProvisorio;
    // What the report counts as sold in a date range: the final sales of the table `pedido`
    // dated from :inicio to :fim (both included). Every other view of the period's sales (the
    // tenders below it, the owner's dashboard) takes the same condition.
    static const char* const kVendaFinalDoPeriodo;

    Query qryFaturamento;
    Query qrySintetico;

    // btnPesquisarClick: both lists for the range (both ends included).
    void Pesquisa(const QDate& inicio, const QDate& fim);
    // The sum of the days, as lblTotal shows it ("##,##0.00").
    Dinheiro TotalPeriodo() const { return totalPeriodo_; }

    struct Cabecalho {
        QString operador;
        QDateTime agora;
        QString periodoInicio, periodoFim;  // the date fields' texts
    };
    // The documents of the last search for `colunas` columns.
    QStringList Detalhado(int colunas, const Cabecalho& c);
    QStringList Sintetico(int colunas, const Cabecalho& c);
    // The detailed or summary report printed on the receipt printer as one job.
    void Imprime(TPosPrinter& impressora, int colunas, const Cabecalho& c, bool detalhado);

private:
    QStringList documento(int colunas, const Cabecalho& c, bool detalhado);
    void canceladas(QStringList& linhas, int colunas);

    Conexao& conexao_;
    QDate inicio_, fim_;
    Dinheiro totalPeriodo_;
};
