/*
 * Lists the sales of a date period and reprints their documents. logica_ runs the search into
 * qryLista, and ModeloQuery shows it in the grid. A preview of the chosen row's receipt is redrawn
 * on each search and on each change of row. Enter or a double-click reprints and closes the
 * window. The grid's menu, opened with the right button, F11 or the Menu key, prints the receipt
 * or the separation map alone, or the last cash closing and the cash drops and top-ups. Every
 * error ends in a message box.
 */
#include "reimpressao.h"

#include "campo_data.h"
#include "documents/impressao_venda.h"
#include "modelo_query.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "servidor/erro_banco.h"
#include "valores/formato_numero.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>

TfrmReimpressao::TfrmReimpressao(Caixa& caixa, ImpressaoVenda& impressao, QWidget* pai)
    : TfrmModelo(caixa.conexao(), caixa.dialogos(), pai),
      caixa_(caixa),
      impressao_(impressao),
      logica_(caixa, impressao) {
    setWindowTitle("Reimpressão");
    auto* topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(8, 2, 8, 2);
    btnPesquisar = new QPushButton("Pesquisar", Panel1);
    dt1 = CampoData(Panel1, "dt1");
    dt2 = CampoData(Panel1, "dt2");
    btnPesquisar->setAutoDefault(false);
    btnPesquisar->setFocusPolicy(Qt::NoFocus);
    topo->addWidget(btnPesquisar);
    topo->addWidget(new QLabel("PERÍODO", Panel1));
    topo->addWidget(dt1);
    topo->addWidget(dt2);
    topo->addStretch(1);
    // The grid's menu holds the prints Enter does not: the keyboard reaches it too.
    lblTeclas = new QLabel("ENTER: CUPOM E MAPA    F11: MENU DE IMPRESSÃO", Panel1);
    lblTeclas->setObjectName("lblTeclas");
    topo->addWidget(lblTeclas);
    btnSair = BotaoSair(topo);

    // Formatter shared by the three money columns, which are also right-aligned.
    auto numero = [](const Campo& c) { return FormataNumeroQuery(c.AsFloat()); };
    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    modelo_ = new ModeloQuery(logica_.qryLista,
                              {{"PEDIDO", "numped", {}, direita},
                               {"PROVISÓRIO", "provisorio"},
                               {"DATA", "dtpedido"},
                               {"HORA", "hrpedido"},
                               {"TOTAL", "vltotal", numero, direita},
                               {"DESCONTO", "vldesconto", numero, direita},
                               {"VL.LÍQUIDO", "vlliquido", numero, direita}},
                              this);
    DBGrid1 = GradeDeLista(modelo_, Panel2);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    MenuGrade = new QMenu(this);
    i1 = MenuGrade->addAction("IMPRIMIR CUPOM");
    I2 = MenuGrade->addAction("IMPRIMIR MAPA DE SEPARAÇÃO");
    MenuGrade->addSeparator();
    acaoFechamento = MenuGrade->addAction("IMPRIMIR ÚLTIMO FECHAMENTO DE CAIXA");
    acaoMovimentos = MenuGrade->addAction("IMPRIMIR SANGRIAS E SUPRIMENTOS DO CAIXA");
    // Captures a pointer to each command field rather than a copy, so the command assigned after
    // construction is the one that runs; an unset command does nothing.
    for (auto [acao, comando] : {std::pair{acaoFechamento, &ReimprimeFechamento},
                                 std::pair{acaoMovimentos, &ReimprimeMovimentos}}) {
        connect(acao, &QAction::triggered, this, [this, comando] {
            try {
                if (*comando) {
                    (*comando)();
                }
            } catch (const std::exception& e) {
                dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
            }
        });
    }
    Previa = new QLabel(Panel2);
    Previa->setObjectName("Previa");
    Previa->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* rolagem = new QScrollArea(Panel2);
    rolagem->setWidget(Previa);
    rolagem->setWidgetResizable(true);
    rolagem->setMinimumWidth(320);
    auto* corpo = new QHBoxLayout(Panel2);
    corpo->addWidget(DBGrid1, 3);
    corpo->addWidget(rolagem, 2);
    resize(1000, 600);

    connect(btnPesquisar, &QPushButton::clicked, this, &TfrmReimpressao::btnPesquisarClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TfrmReimpressao::DBGrid1DblClick);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& onde) {
        MenuGrade->popup(DBGrid1->viewport()->mapToGlobal(onde));
    });
    connect(i1, &QAction::triggered, this, &TfrmReimpressao::i1Click);
    connect(I2, &QAction::triggered, this, &TfrmReimpressao::I2Click);
    // Fills the grid as the window opens, so the cashier starts on the period already in the date
    // fields.
    btnPesquisarClick();
    DBGrid1->setFocus();
}

void TfrmReimpressao::btnPesquisarClick() {
    try {
        logica_.Pesquisa(dt1->date(), dt2->date());
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
    }
    // Reloaded even after a failed search, so the grid matches whatever qryLista holds.
    modelo_->Recarrega();
    if (modelo_->rowCount() > 0) {
        DBGrid1->selectRow(0);
    }
    // Connected on every search. UniqueConnection keeps repeated searches from stacking handlers
    // and redrawing the preview several times per row change.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmReimpressao::mostraPrevia, Qt::UniqueConnection);
    mostraPrevia();
}

qint64 TfrmReimpressao::Selecionado() const {
    // With no current row the first row is used. A pedido of 0 is treated by callers as nothing to
    // act on.
    const int linha = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    return modelo_->Valor(linha, "numped").toLongLong();
}

// The preview is drawn from the bytes a reprint would send.
void TfrmReimpressao::mostraPrevia() {
    const qint64 numped = Selecionado();
    if (numped == 0) {
        Previa->clear();
        return;
    }
    try {
        const QImage imagem = logica_.PreviaDoCupom(numped);
        // Scaled to 300 pixels wide, inside the scroll area's 320-pixel minimum width.
        Previa->setPixmap(QPixmap::fromImage(imagem.scaledToWidth(300, Qt::SmoothTransformation)));
    } catch (const std::exception& e) {
        // A preview failure replaces the picture with the error's text instead of a message box,
        // since it runs on every row change.
        Previa->setText(QString::fromUtf8(e.what()));
    }
}

bool TfrmReimpressao::executa(const std::function<void(qint64)>& comando) {
    const qint64 numped = Selecionado();
    if (numped == 0) {
        return false;
    }
    try {
        comando(numped);
    } catch (const ErroBanco& e) {
        dialogos().Mensagem("PDV LUMIRA", e.Mensagem(), Icone::Erro);
        return false;
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
        return false;
    }
    return true;
}

void TfrmReimpressao::DBGrid1DblClick() {
    // Closes only when the reprint succeeded; on failure the message was shown and the list stays
    // open.
    if (executa([this](qint64 n) { logica_.DBGrid1DblClick(n); })) {
        accept();
    }
}

void TfrmReimpressao::i1Click() {
    executa([this](qint64 n) { logica_.i1Click(n); });
}

void TfrmReimpressao::I2Click() {
    executa([this](qint64 n) { logica_.I2Click(n); });
}

bool TfrmReimpressao::FormKeyDown(QKeyEvent* tecla) {
    if (tecla->key() == Qt::Key_F11 || tecla->key() == Qt::Key_Menu) {
        AbreMenu();
        return true;
    }
    // Every other key goes to the shared list handling, with the double-click reprint as its
    // action (the label's "ENTER: CUPOM E MAPA").
    return TeclasDeLista(tecla, DBGrid1, [this] { DBGrid1DblClick(); });
}

// Under the chosen row, as the right button opens it there.
void TfrmReimpressao::AbreMenu() {
    const QRect linha = DBGrid1->visualRect(DBGrid1->currentIndex());
    // With no current row the rectangle is invalid, and the menu opens at the grid's top-left
    // corner.
    MenuGrade->popup(
        DBGrid1->viewport()->mapToGlobal(linha.isValid() ? linha.bottomLeft() : QPoint()));
}
