/*
 * Asks who made the current sale and writes that choice before closing. The constructor loads the
 * salesperson list once into vendedores_ and fills the combo in the same order, so a combo index
 * is also an index into that vector. Both Esc and the exit button go through btnSairClick.
 */
#include "selecao_vendedor.h"

#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "servidor/erro_banco.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TfrmSelecaoVendedor::TfrmSelecaoVendedor(Caixa& caixa, QWidget* pai)
    : TfrmModelo(caixa.conexao(), caixa.dialogos(), pai), caixa_(caixa) {
    setWindowTitle("Seleção do Vendedor");
    auto* topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(8, 2, 8, 2);
    topo->addStretch(1);
    btnSair = BotaoSair(topo);

    auto* corpo = new QHBoxLayout(Panel2);
    auto* Label13 = new QLabel("VENDEDOR", Panel2);
    QFont negrito = Label13->font();
    negrito.setBold(true);
    Label13->setFont(negrito);
    DBLookupComboBox1 = new QComboBox(Panel2);
    DBLookupComboBox1->setObjectName("DBLookupComboBox1");
    corpo->addWidget(Label13);
    corpo->addWidget(DBLookupComboBox1, 1);
    resize(420, 110);

    vendedores_ = ListaVendedores(caixa_.conexao());
    for (const Vendedor& v : vendedores_) {
        DBLookupComboBox1->addItem(v.nome, v.codfunc);
    }
    // Preselects the first salesperson. With an empty list the combo keeps no current index (-1).
    DBLookupComboBox1->setCurrentIndex(0);
    connect(btnSair, &QPushButton::clicked, this, &TfrmSelecaoVendedor::btnSairClick);
    DBLookupComboBox1->setFocus();
}

bool TfrmSelecaoVendedor::FormKeyDown(QKeyEvent* tecla) {
    if (tecla->key() == Qt::Key_Escape) {
        btnSairClick();
        return true;
    }
    return TfrmModelo::FormKeyDown(tecla);
}

void TfrmSelecaoVendedor::btnSairClick() {
    const int atual = DBLookupComboBox1->currentIndex();
    // With no salesperson selected, code "0" is written. Any database error keeps the dialog open;
    // it is accepted only after a successful write.
    const QString codfunc = atual >= 0 ? vendedores_[atual].codfunc : QStringLiteral("0");
    try {
        GravaVendedorDaVenda(caixa_.conexao(), caixa_.Estado.NumPedAtual, codfunc);
    } catch (const ErroBanco& e) {
        dialogos().Mensagem("PDV LUMIRA", e.Mensagem(), Icone::Erro);
        return;  // the window stays open until the choice is written
    }
    accept();
}
