#include "pdv_lumira_p.h"

#include "data/dialogos.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLabel* rotulo(const QString& texto, int pontos, bool negrito, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setPointSize(pontos);
    f.setBold(negrito);
    l->setFont(f);
    return l;
}

}  // namespace

TfrmPdvLumiraP::TfrmPdvLumiraP(Conexao& conexao, Dialogos& dialogos, QWidget* pai)
    : QWidget(pai), conexao_(conexao), dialogos_(dialogos) {
    setObjectName(QStringLiteral("TfrmPdvLumiraP"));
    setWindowTitle(QStringLiteral("PDV LUMIRA"));
    setStyleSheet(
        QStringLiteral("TfrmPdvLumiraP { background: #10243e; } QLabel { color: #f2f5f8; }"
                       "QLineEdit { background: white; color: black; font-size: 22pt; }"));

    lblMensagem = rotulo(QStringLiteral("CAIXA LIVRE"), 36, true, this);
    lblMensagem->setAlignment(Qt::AlignCenter);
    lblProd = rotulo(QString(), 20, true, this);
    lblTotal = rotulo(QStringLiteral("0,00"), 40, true, this);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblUsuario = rotulo(QString(), 12, true, this);
    lblUsuario->setVisible(false);
    lblCaixa = rotulo(QString(), 12, true, this);
    lblCaixa->setVisible(false);
    lblAtualizacao = rotulo(QString(), 8, false, this);
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(13);
    EditNum15 = new QLineEdit(QStringLiteral("1"), this);
    EditNum15->setMaxLength(13);
    EditNum15->setEnabled(false);
    EditNum15->setAlignment(Qt::AlignRight);

    auto* grade = new QGridLayout(this);
    grade->addWidget(lblMensagem, 0, 0, 1, 4);
    grade->addWidget(rotulo(QStringLiteral("CÓDIGO"), 12, true, this), 1, 0);
    grade->addWidget(Edit1, 2, 0, 1, 2);
    grade->addWidget(rotulo(QStringLiteral("QUANTIDADE"), 12, true, this), 1, 2);
    grade->addWidget(EditNum15, 2, 2);
    grade->addWidget(lblProd, 3, 0, 1, 4);
    grade->addWidget(rotulo(QStringLiteral("TOTAL"), 14, true, this), 4, 2);
    grade->addWidget(lblTotal, 4, 3);
    grade->addWidget(rotulo(QStringLiteral("USUÁRIO:"), 12, false, this), 5, 0);
    grade->addWidget(lblUsuario, 5, 1);
    grade->addWidget(lblCaixa, 5, 2);
    grade->addWidget(rotulo(QStringLiteral("Atualizado em:"), 8, false, this), 6, 0);
    grade->addWidget(lblAtualizacao, 6, 1, 1, 3);
    grade->setRowStretch(3, 1);
    resize(864, 522);
}

void TfrmPdvLumiraP::PreencheListasImpressora(const QStringList& modelos,
                                              const QStringList& paginas,
                                              const QStringList& portas) {
    modelos_ = modelos;
    paginasCodigo_ = paginas;
    portas_ = portas;
}

void TfrmPdvLumiraP::closeEvent(QCloseEvent* evento) {
    if (estado_.CupomAberto) {
        dialogos_.Mensagem(QStringLiteral("Aviso do Sistema"),
                           QStringLiteral("Impossível Fechar - Existe um Cupom Aberto!"),
                           Icone::Informacao);
        evento->ignore();
        return;
    }
    lblMensagem->setText(QStringLiteral("OFF-LINE"));
    evento->accept();
}
