/*
 * A product search window. Typed text waits on pausa_, then goes either to BuscaEmSegundoPlano or,
 * when the register was in contingency at opening, straight to ConsultaProdutos. Results land in
 * consulta_, which ModeloConsultaProdutos reads row by row and extends page by page through
 * canFetchMore and fetchMore. Background answers and failures are applied only while their text
 * still matches the field, so an older answer never replaces a newer search. Enter and Down force
 * any pending search to run at once, and a choice must pass consulta_.Escolhe before the dialog
 * accepts.
 */
#include "consulta_produtos.h"

#include "caixa_letras.h"
#include "modelo_query.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "valores/formato_numero.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// The list's rows as the search holds them; scrolling to the end brings the next page.
class ModeloConsultaProdutos : public QAbstractTableModel {
public:
    // The model holds only a reference: every call reads the rows from consulta_ rather than a
    // copy.
    explicit ModeloConsultaProdutos(ConsultaProdutos& consulta, QObject* pai)
        : QAbstractTableModel(pai), consulta_(consulta) {}

    // consulta_ has already changed by the time this is called, so the reset just makes views
    // re-read counts and data.
    void Recarrega() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& pai = {}) const override {
        return pai.isValid() ? 0 : static_cast<int>(consulta_.Linhas().size());
    }
    int columnCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : 7; }
    // Views ask this when scrolled to the end. Only the top level has more, and only while
    // consulta_ says another page exists.
    bool canFetchMore(const QModelIndex& pai) const override {
        return !pai.isValid() && consulta_.TemMais();
    }
    void fetchMore(const QModelIndex& pai) override {
        if (pai.isValid()) {
            return;
        }
        // The count is taken before loading so only the new rows are announced. For example, 50
        // rows plus a page of 30 inserts rows 50 to 79.
        const int antes = rowCount();
        try {
            consulta_.CarregaMais();
        } catch (const std::exception&) {
            // The row count is unchanged after an error, so canFetchMore still answers from
            // TemMais.
            return;  // the next scroll tries again
        }
        // Nothing is announced when the page added no rows.
        if (rowCount() > antes) {
            beginInsertRows({}, antes, rowCount() - 1);
            endInsertRows();
        }
    }
    QVariant data(const QModelIndex& i, int papel) const override {
        if (!i.isValid() || i.row() >= rowCount()) {
            return {};
        }
        if (papel == Qt::TextAlignmentRole) {
            // The code column (0) and the stock and price columns (5 and 6) are right-aligned, and
            // the text columns are left-aligned.
            return i.column() == 0 || i.column() >= 5
                       ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (papel != Qt::DisplayRole) {
            return {};
        }
        const ConsultaProdutos::Linha& l = consulta_.Linhas()[static_cast<size_t>(i.row())];
        switch (i.column()) {
            case 0:
                return l.codprod;
            case 1:
                return l.referencia;
            case 2:
                return l.marca;
            case 3:
                return l.ean13;
            case 4:
                return l.descricao;
            case 5:
                return l.qtestoque;
            default:
                // Column 6 is the price, formatted by the pattern with two decimals.
                return FormatFloat("##,##0.00", l.punit);
        }
    }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        static const char* titulos[] = {"CÓDIGO",    "REFERENCIA", "MARCA", "BARRAS",
                                        "DESCRIÇÃO", "ESTOQUE",    "PREÇO"};
        // There are seven titles, one for each column that columnCount reports.
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < 7) {
            return QString::fromUtf8(titulos[secao]);
        }
        return QAbstractTableModel::headerData(secao, o, papel);
    }

private:
    ConsultaProdutos& consulta_;
};

TfrmConsultaProdutos::TfrmConsultaProdutos(Caixa& caixa, QWidget* pai)
    : TfrmModelo(caixa.conexao(), caixa.dialogos(), pai),
      consulta_(caixa),
      busca_(caixa.conexao()) {
    setWindowTitle("Consulta de Produtos");
    auto* topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(8, 2, 8, 2);
    Label1 = TituloDoPainel(topo, "DIGITE A DESCRIÇÃO DO PRODUTO");
    btnSair = BotaoSair(topo);

    auto* corpo = new QVBoxLayout(Panel2);
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName("Edit1");
    CaixaLetras::Aplica(Edit1, CaixaLetras::Modo::Maiusculas);
    QFont grande = Edit1->font();
    grande.setPointSize(14);
    Edit1->setFont(grande);
    modelo_ = new ModeloConsultaProdutos(consulta_, this);
    DBGrid1 = GradeDeLista(modelo_, Panel2);
    DBGrid1->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    // The search runs once the typing pauses, not at every key.
    pausa_ = new QTimer(this);
    pausa_->setSingleShot(true);
    // Each textChanged restarts this single-shot timer, so typing "ABC" quickly gives one search,
    // 150 ms after the last key.
    pausa_->setInterval(150);
    corpo->addWidget(Edit1);
    corpo->addWidget(DBGrid1, 1);
    resize(900, 520);

    connect(Edit1, &QLineEdit::textChanged, pausa_, qOverload<>(&QTimer::start));
    // The mode is captured once, so the choice between local and background search holds for the
    // window's whole life.
    const bool local = caixa.EmContingencia();
    connect(pausa_, &QTimer::timeout, this, [this, local] {
        if (local) {
            Edit1Change(Edit1->text());  // the local copy answers at once
        } else {
            busca_.Pede(Edit1->text());
        }
    });
    busca_.AoTerminar = [this](const QString& texto, ConsultaProdutos::Pagina pagina) {
        // An answer for a text the field no longer holds is dropped.
        if (texto == Edit1->text()) {
            // The page is adopted together with its text, so Texto() later tells which search the
            // rows shown belong to.
            consulta_.Adota(texto, std::move(pagina));
            mostraLinhas();
        }
    };
    // A search connection the server refuses: the window's own connection searches instead,
    // and tells what failed.
    busca_.AoFalhar = [this](const QString& texto, const QString&) {
        if (texto == Edit1->text()) {
            Edit1Change(texto);
        }
    };
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(btnSair, &QPushButton::clicked, this, &TfrmConsultaProdutos::btnSairClick);
    Edit1->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    // The initial fill with empty text runs at once, on the window's own connection.
    Edit1Change(QString());
    Edit1->setFocus();
}

void TfrmConsultaProdutos::Edit1Change(const QString& texto) {
    try {
        consulta_.Edit1Change(texto);
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
        return;
    }
    mostraLinhas();
}

void TfrmConsultaProdutos::mostraLinhas() {
    modelo_->Recarrega();
    if (modelo_->rowCount() > 0) {
        DBGrid1->selectRow(0);
    }
}

// The cashier waits for these rows: a search still pending or running beside the window is
// abandoned and the text is searched here.
void TfrmConsultaProdutos::PesquisaPendente() {
    // A search is pending while the timer still runs, or while the rows shown belong to a
    // different text than the field holds.
    if (pausa_->isActive() || consulta_.Texto() != Edit1->text()) {
        pausa_->stop();
        // Canceling keeps a late background answer from replacing the rows searched here.
        busca_.Cancela();
        Edit1Change(Edit1->text());
    }
}

void TfrmConsultaProdutos::DBGrid1DblClick() {
    try {
        // The row is -1 when the grid has no current index. The dialog accepts only when Escolhe
        // returns true.
        const int linha = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1;
        if (consulta_.Escolhe(linha)) {
            accept();
        }
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
    }
}

void TfrmConsultaProdutos::btnSairClick() {
    // consulta_ is told first, then the dialog closes rejected.
    consulta_.btnSairClick();
    reject();
}

bool TfrmConsultaProdutos::FormKeyDown(QKeyEvent* tecla) {
    if (tecla->key() == Qt::Key_Escape) {
        btnSairClick();
        return true;
    }
    return TfrmModelo::FormKeyDown(tecla);
}

bool TfrmConsultaProdutos::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (alvo == Edit1 && tecla == Qt::Key_Down) {
            PesquisaPendente();
            DBGrid1->setFocus();
            return true;
        }
        // Enter in the field forces the search but is not consumed, so it still goes on to
        // TfrmModelo's filter.
        if (alvo == Edit1 && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            PesquisaPendente();
        }
        if (alvo == DBGrid1 && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            DBGrid1DblClick();
            // Returning true keeps Enter from also reaching the grid.
            return true;
        }
    }
    return TfrmModelo::eventFilter(alvo, evento);
}
