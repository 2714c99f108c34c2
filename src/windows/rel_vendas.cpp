/*
 * Shows a period's sales report. The constructor builds the date bar, three tabs (one row per
 * sale, one row per day, and a bar chart) and the period total, then runs a first search. A date
 * change, F5 or the search button connects the report's own connection if needed and asks the
 * report object for the period. mostraResultado then reloads both list models from the report's
 * two queries, sets the total and redraws the chart. Printing goes through the same report object,
 * and the screen is refreshed after each print as well. Errors on either path appear as a message,
 * and the screen is still refreshed from whatever the report holds.
 */
#include "rel_vendas.h"

#include <QApplication>

#include "campo_data.h"
#include "modelo_query.h"
#include "posprinter/pos_printer.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "valores/formato_numero.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

TfrmRelVendas::TfrmRelVendas(Caixa& caixa, TPosPrinter& impressora, int colunas, QWidget* pai)
    : TfrmModelo(caixa.conexao(), caixa.dialogos(), pai),
      caixa_(caixa),
      impressora_(impressora),
      colunas_(colunas),
      relatorio_(conexaoRelatorio_) {
    // relatorio_ already received this connection in the initializer list. Here it only copies the
    // till connection's parameters and multiplies the time limit: 30 seconds becomes 360. It is
    // connected later, on the first search.
    constexpr int kVezesOLimiteDoCaixa = 12;
    conexaoRelatorio_.CopiaParametros(caixa.conexao());
    conexaoRelatorio_.TempoLimiteConexaoSegundos *= kVezesOLimiteDoCaixa;
    setWindowTitle("RELATÓRIO DE VENDAS");
    auto* topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(8, 2, 8, 2);
    dt1 = CampoData(Panel1, "dt1");
    dt2 = CampoData(Panel1, "dt2");
    btnPesquisar = new QPushButton("Pesquisar [F5]", Panel1);
    btnImprimir = new QPushButton("DETALHADO [F3]", Panel1);
    btnSintetico = new QPushButton("SINTÉTICO [F4]", Panel1);
    topo->addWidget(new QLabel("PERÍODO", Panel1));
    topo->addWidget(dt1);
    topo->addWidget(dt2);
    // Without auto-default, Enter does not press whichever button was last used. NoFocus means a
    // click leaves the keyboard on the dates or the grids.
    for (QPushButton* b : {btnPesquisar, btnImprimir, btnSintetico}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        topo->addWidget(b);
    }
    btnSair = BotaoSair(topo);

    // Both grids' VALOR columns use this formatter, which reads the field as a float, and both are
    // right-aligned.
    auto dinheiro = [](const Campo& c) { return FormatFloat("##,##0.00", c.AsFloat()); };
    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    // Each model reads a query owned by relatorio_, so it shows only what the last Pesquisa left
    // there. Recarrega must follow every search.
    modelo1_ = new ModeloQuery(relatorio_.qryFaturamento,
                               {{"DATA", "dtpedido"},
                                {"NÚMERO", "numped", {}, direita},
                                {"PROVISÓRIO", "provisorio"},
                                {"VALOR", "vlliquido", dinheiro, direita},
                                {"CLIENTE", "cliente"}},
                               this);
    modelo2_ =
        new ModeloQuery(relatorio_.qrySintetico,
                        {{"DATA", "dtpedido"}, {"VALOR", "vlliquido", dinheiro, direita}}, this);
    // The tabs are added in this order: detailed, summary, chart.
    Abas = new QTabWidget(Panel2);
    DBGrid1 = GradeDeLista(modelo1_, Abas);
    DBGrid2 = GradeDeLista(modelo2_, Abas, "DBGrid2");
    for (QTableView* grade : {DBGrid1, DBGrid2}) {
        grade->horizontalHeader()->setStretchLastSection(true);
    }
    Grafico = new QChartView(Abas);
    Grafico->setRenderHint(QPainter::Antialiasing);
    Abas->addTab(DBGrid1, "DETALHADO");
    Abas->addTab(DBGrid2, "SINTÉTICO");
    Abas->addTab(Grafico, "GRÁFICO");
    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(new QLabel("Venda do Período:", Panel2));
    lblTotal = new QLabel("0,00", Panel2);
    lblTotal->setObjectName("lblTotal");
    QFont negrito = lblTotal->font();
    negrito.setBold(true);
    negrito.setPointSize(14);
    lblTotal->setFont(negrito);
    rodape->addWidget(lblTotal);
    auto* corpo = new QVBoxLayout(Panel2);
    corpo->addWidget(Abas, 1);
    corpo->addLayout(rodape);
    resize(900, 600);

    connect(btnPesquisar, &QPushButton::clicked, this, &TfrmRelVendas::btnPesquisarClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmRelVendas::btnImprimirClick);
    connect(btnSintetico, &QPushButton::clicked, this, &TfrmRelVendas::btnSinteticoClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    // Either date changing reruns the whole search at once. Any date CampoData set before these
    // connections triggers no search; the explicit call below runs the first one.
    connect(dt1, &QDateEdit::dateChanged, this, &TfrmRelVendas::btnPesquisarClick);
    connect(dt2, &QDateEdit::dateChanged, this, &TfrmRelVendas::btnPesquisarClick);
    btnPesquisarClick();
}

void TfrmRelVendas::btnPesquisarClick() {
    // Fim's destructor restores the cursor on every way out of this method, including an exception
    // the catch below does not take, so the wait cursor cannot stay on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Fim {
        ~Fim() { QApplication::restoreOverrideCursor(); }
    } fim;
    try {
        // A failed Connect throws into the same catch as a failed search. The screen is still
        // refreshed, from the queries' current contents.
        if (!conexaoRelatorio_.Connected()) {
            conexaoRelatorio_.Connect();
        }
        relatorio_.Pesquisa(dt1->date(), dt2->date());
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
    }
    mostraResultado();
}

// The lists, "Venda do Período:" and the chart, from the report's last search.
void TfrmRelVendas::mostraResultado() {
    modelo1_->Recarrega();
    modelo2_->Recarrega();
    lblTotal->setText(FormatFloat("##,##0.00", relatorio_.TotalPeriodo().ParaDouble()));
    desenhaGrafico();
}

// Rebuilds the chart from the summary query: one bar per day row, labelled dd/MM. The Y axis gets
// 10% of headroom, so a top day of 200.00 gives a 0–220 range. With no rows or all zeros the range
// is 0–1, never empty.
void TfrmRelVendas::desenhaGrafico() {
    auto* vendas = new QBarSet("Vendas");
    QStringList dias;
    double maior = 0;
    Query& q = relatorio_.qrySintetico;
    for (int i = 0; i < q.RecordCount(); ++i) {
        const double valor = q.CampoDaLinha(i, "vlliquido").AsFloat();
        *vendas << valor;
        maior = std::max(maior, valor);
        dias << q.CampoDaLinha(i, "dtpedido").AsDateTime().toString("dd/MM");
    }
    auto* serie = new QBarSeries;
    serie->append(vendas);
    auto* grafico = new QChart;
    grafico->addSeries(serie);
    grafico->setTitle("Vendas por dia");
    grafico->legend()->setVisible(false);
    auto* eixoX = new QBarCategoryAxis;
    eixoX->append(dias);
    grafico->addAxis(eixoX, Qt::AlignBottom);
    serie->attachAxis(eixoX);
    auto* eixoY = new QValueAxis;
    eixoY->setRange(0, maior > 0 ? maior * 1.1 : 1);
    eixoY->setLabelFormat("%.2f");
    grafico->addAxis(eixoY, Qt::AlignLeft);
    serie->attachAxis(eixoY);
    // setChart releases the previous chart without deleting it, so the old one is deleted here,
    // after the view has switched. The new series and axes belong to the new chart through
    // addSeries and addAxis.
    QChart* antigo = Grafico->chart();
    Grafico->setChart(grafico);
    delete antigo;
}

// The printed header carries the session's login, the print time and both dates as dd/MM/yyyy. The
// printer and its column count come from the constructor.
void TfrmRelVendas::imprime(bool detalhado) {
    try {
        const RelatorioVendas::Cabecalho c{caixa_.Sessao.NomeLogin, QDateTime::currentDateTime(),
                                           dt1->date().toString("dd/MM/yyyy"),
                                           dt2->date().toString("dd/MM/yyyy")};
        relatorio_.Imprime(impressora_, colunas_, c, detalhado);
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
    }
    mostraResultado();  // printing ran the search again
}

void TfrmRelVendas::btnImprimirClick() {
    imprime(true);
}

void TfrmRelVendas::btnSinteticoClick() {
    imprime(false);
}

// Esc closes as rejected; F3, F4 and F5 do what the three buttons do. Any other key goes to the
// base form.
bool TfrmRelVendas::FormKeyDown(QKeyEvent* tecla) {
    switch (tecla->key()) {
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_F3:
            btnImprimirClick();
            return true;
        case Qt::Key_F4:
            btnSinteticoClick();
            return true;
        case Qt::Key_F5:
            btnPesquisarClick();
            return true;
        default:
            return TfrmModelo::FormKeyDown(tecla);
    }
}
