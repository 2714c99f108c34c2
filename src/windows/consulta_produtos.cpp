#include "consulta_produtos.h"

#include "caixa_letras.h"
#include "data/dialogos.h"
#include "data/formato_numero.h"
#include "sale/caixa.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmConsultaProdutos::TfrmConsultaProdutos(Caixa& caixa, QWidget* pai)
    : TfrmModelo(caixa.conexao(), caixa.dialogos(), pai), consulta_(caixa) {
    setWindowTitle("Consulta de Produtos");
    auto* topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(8, 2, 8, 2);
    Label1 = new QLabel("DIGITE A DESCRIÇÃO DO PRODUTO", Panel1);
    QFont negrito = Label1->font();
    negrito.setBold(true);
    Label1->setFont(negrito);
    topo->addWidget(Label1, 1);
    btnSair = BotaoSair(topo);

    auto* corpo = new QVBoxLayout(Panel2);
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName("Edit1");
    CaixaLetras::Aplica(Edit1, CaixaLetras::Modo::Maiusculas);
    QFont grande = Edit1->font();
    grande.setPointSize(14);
    Edit1->setFont(grande);
    DBGrid1 = new QTableWidget(0, 7, Panel2);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setHorizontalHeaderLabels(
        {"CÓDIGO", "REFERENCIA", "MARCA", "BARRAS", "DESCRIÇÃO", "ESTOQUE", "PREÇO"});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    corpo->addWidget(Edit1);
    corpo->addWidget(DBGrid1, 1);
    resize(900, 520);

    connect(Edit1, &QLineEdit::textChanged, this, &TfrmConsultaProdutos::Edit1Change);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(btnSair, &QPushButton::clicked, this, &TfrmConsultaProdutos::btnSairClick);
    Edit1->installEventFilter(this);
    DBGrid1->installEventFilter(this);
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
    Query& r = consulta_.Resultado();
    DBGrid1->setRowCount(r.RecordCount());
    int linha = 0;
    for (r.First(); !r.Eof(); r.Next(), ++linha) {
        const QStringList colunas{r.FieldByName("codprod").AsString(),
                                  r.FieldByName("referencia").AsString(),
                                  r.FieldByName("marca").AsString(),
                                  r.FieldByName("ean13").AsString(),
                                  r.FieldByName("descricao").AsString(),
                                  r.FieldByName("qtestoque").AsString(),
                                  FormatFloat("##,##0.00", r.FieldByName("punit").AsFloat())};
        for (int c = 0; c < colunas.size(); ++c) {
            auto* item = new QTableWidgetItem(colunas.at(c));
            if (c == 0 || c >= 5) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            DBGrid1->setItem(linha, c, item);
        }
    }
    if (DBGrid1->rowCount() > 0) {
        DBGrid1->selectRow(0);
    }
}

void TfrmConsultaProdutos::DBGrid1DblClick() {
    try {
        if (consulta_.Escolhe(DBGrid1->currentRow())) {
            accept();
        }
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
    }
}

void TfrmConsultaProdutos::btnSairClick() {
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
            DBGrid1->setFocus();
            return true;
        }
        if (alvo == DBGrid1 && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            DBGrid1DblClick();
            return true;
        }
    }
    return TfrmModelo::eventFilter(alvo, evento);
}
