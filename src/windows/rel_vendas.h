#pragma once

#include "documents/relatorio_vendas.h"
#include "modelo.h"
#include "servidor/conexao.h"

class Caixa;
class ModeloQuery;
class QChartView;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class TPosPrinter;

// "RELATÓRIO DE VENDAS": the finished sales of a period, sale by sale, day by day and as a bar
// chart per day, with the period total; the detailed and summary reports printed on the receipt
// printer.
class TfrmRelVendas : public TfrmModelo {
    Q_OBJECT
public:
    TfrmRelVendas(Caixa& caixa, TPosPrinter& impressora, int colunas, QWidget* pai = nullptr);

    QDateEdit *dt1, *dt2;
    QPushButton *btnPesquisar, *btnImprimir, *btnSintetico, *btnSair;
    QTabWidget* Abas;
    QTableView *DBGrid1, *DBGrid2;
    QChartView* Grafico;
    QLabel* lblTotal;

    void btnPesquisarClick();
    void btnImprimirClick();
    void btnSinteticoClick();

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;

private:
    void imprime(bool detalhado);
    void desenhaGrafico();
    void mostraResultado();

    Caixa& caixa_;
    TPosPrinter& impressora_;
    int colunas_;
    // A period's report may take longer than a till command: it reads on a connection of its
    // own with a longer time limit, the wait cursor showing meanwhile.
    Conexao conexaoRelatorio_;
    RelatorioVendas relatorio_;
    ModeloQuery *modelo1_, *modelo2_;
};
