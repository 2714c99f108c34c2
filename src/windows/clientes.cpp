/*
 * A customer picker. Typing in Edit1 re-runs ListaClientes on qryCliente and reloads the grid's
 * ModeloQuery. A double click or the list keys choose the highlighted row through EscolheCliente,
 * and when the payment window's field was passed in, the chosen name is also written there. Down
 * in the search field moves focus to the grid, and every other event goes to TfrmModelo's filter.
 */
#include "clientes.h"

#include "caixa_letras.h"
#include "modelo_query.h"
#include "payment/busca_cliente.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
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
    // Each column entry is a header and a field name. Only the code column is right-aligned.
    modelo_ = new ModeloQuery(qryCliente,
                              {{"CÓDIGO", "codcli", {}, Qt::AlignRight | Qt::AlignVCenter},
                               {"CLIENTE", "cliente"},
                               {"FANTASIA", "fantasia"},
                               {"CPF / CNPJ", "cpfcnpj"},
                               {"ENDEREÇO", "endereco"},
                               {"BAIRRO", "bairro"},
                               {"CIDADE", "cidade"}},
                              this);
    DBGrid1 = GradeDeLista(modelo_, Panel2);
    // Column 1, CLIENTE, stretches to take up any spare width.
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    corpo->addWidget(Edit1);
    corpo->addWidget(DBGrid1, 1);
    resize(900, 480);

    connect(Edit1, &QLineEdit::textChanged, this, &TfrmClientes::Edit1Change);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    Edit1->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    // The empty-text search fills the list once before any typing.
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
    modelo_->Recarrega();
    // The first row is selected so that Enter or a double click has something to choose.
    if (modelo_->rowCount() > 0) {
        DBGrid1->selectRow(0);
    }
}

void TfrmClientes::DBGrid1DblClick() {
    // The row is -1 when the grid has no current index, which the range check below rejects.
    const int linha = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1;
    if (linha < 0 || linha >= modelo_->rowCount()) {
        return;  // an empty list: nothing to choose
    }
    const qint64 codcli = modelo_->Valor(linha, "codcli").toLongLong();
    try {
        // The last argument is true only when the window was opened from the payment window.
        EscolheCliente(caixa_, codcli, edtClientePagamento_ != nullptr);
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
        return;
    }
    // The field is written only after EscolheCliente succeeded. On an error, both the field and
    // the dialog stay as they were.
    if (edtClientePagamento_) {
        edtClientePagamento_->setText(modelo_->Valor(linha, "cliente"));
    }
    accept();
}

bool TfrmClientes::FormKeyDown(QKeyEvent* tecla) {
    // The key, the grid and the choose action go to TeclasDeLista, and its result is returned as
    // whether the key was handled.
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
