#include "clientes.h"

#include "caixa_letras.h"
#include "data/dialogos.h"
#include "sale/busca_cliente.h"
#include "sale/caixa.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmClientes::TfrmClientes(Caixa& caixa, QLineEdit* edtClientePagamento, QWidget* pai)
    : TfrmModelo(caixa.conexao(), caixa.dialogos(), pai),
      caixa_(caixa),
      edtClientePagamento_(edtClientePagamento),
      qryCliente(caixa.conexao()) {
    setWindowTitle("Clientes");
    auto* topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(8, 2, 8, 2);
    Label1 = TituloDoPainel(topo, "DIGITE O NOME DO CLIENTE DESEJADO");
    btnSair = BotaoSair(topo);

    auto* corpo = new QVBoxLayout(Panel2);
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName("Edit1");
    Edit1->setMaxLength(60);
    CaixaLetras::Aplica(Edit1, CaixaLetras::Modo::Maiusculas);
    DBGrid1 = new QTableWidget(0, 7, Panel2);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setHorizontalHeaderLabels(
        {"CÓDIGO", "CLIENTE", "FANTASIA", "CPF / CNPJ", "ENDEREÇO", "BAIRRO", "CIDADE"});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setVisible(false);
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    corpo->addWidget(Edit1);
    corpo->addWidget(DBGrid1, 1);
    resize(900, 480);

    connect(Edit1, &QLineEdit::textChanged, this, &TfrmClientes::Edit1Change);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    Edit1Change(QString());
    Edit1->setFocus();
}

void TfrmClientes::Edit1Change(const QString& texto) {
    try {
        ListaClientes(qryCliente, texto);
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
        return;
    }
    DBGrid1->setRowCount(qryCliente.RecordCount());
    int linha = 0;
    for (qryCliente.First(); !qryCliente.Eof(); qryCliente.Next(), ++linha) {
        int coluna = 0;
        for (const char* nome :
             {"codcli", "cliente", "fantasia", "cpfcnpj", "endereco", "bairro", "cidade"}) {
            DBGrid1->setItem(linha, coluna++,
                             new QTableWidgetItem(qryCliente.FieldByName(nome).AsString()));
        }
    }
    if (linha > 0) {
        DBGrid1->selectRow(0);
    }
}

void TfrmClientes::DBGrid1DblClick() {
    const int linha = DBGrid1->currentRow();
    if (linha < 0 || linha >= DBGrid1->rowCount()) {
        return;  // an empty list: nothing to choose
    }
    const qint64 codcli = DBGrid1->item(linha, 0)->text().toLongLong();
    try {
        EscolheCliente(caixa_, codcli, edtClientePagamento_ != nullptr);
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
        return;
    }
    if (edtClientePagamento_) {
        edtClientePagamento_->setText(DBGrid1->item(linha, 1)->text());
    }
    accept();
}

bool TfrmClientes::FormKeyDown(QKeyEvent* tecla) {
    return TeclasDeLista(tecla, DBGrid1, [this] { DBGrid1DblClick(); });
}

bool TfrmClientes::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == Edit1 && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Down) {
        DBGrid1->setFocus();
        return true;
    }
    return TfrmModelo::eventFilter(alvo, evento);
}
