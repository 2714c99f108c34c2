/*
 * Asks for a login and password to release a price or discount, and passes them to liberacao_,
 * which is built from the cash register and the payment. btnLiberarClick runs from the OK button
 * and, through a queued call, from leaving the password field; the tentou_ flag lets only one
 * attempt run at a time. A wrong password, or a case where liberacao_ asks for another operator,
 * clears the fields for a new attempt. Any other outcome accepts the dialog, with DescontoLiberado
 * telling whether the release was granted. The Espera callback lets liberacao_ pause the window
 * between attempts.
 */
#include "liberacao_preco2.h"

#include "caixa_letras.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "servidor/erro_banco.h"

#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TfrmLiberacaoPreco2::TfrmLiberacaoPreco2(Caixa& caixa, const Pagamento& pagamento, QWidget* pai,
                                         const QString& titulo)
    : TfrmModelo(caixa.conexao(), caixa.dialogos(), pai), liberacao_(caixa, pagamento) {
    setWindowTitle(titulo);
    Panel1->setStyleSheet("background: #1b1b1b;");
    auto* topo = new QHBoxLayout(Panel1);
    auto* legenda = new QLabel(titulo, Panel1);
    legenda->setStyleSheet("color: white; font-weight: bold;");
    topo->addWidget(legenda);

    auto* corpo = new QFormLayout(Panel2);
    lblLiberado = new QLabel(Panel2);
    lblLiberado->setObjectName("lblLiberado");
    lblLiberado->setStyleSheet("font-weight: bold;");
    lblLiberado->setWordWrap(true);
    lblLiberado->setVisible(false);
    corpo->addRow(lblLiberado);
    edtLogin = new QLineEdit(Panel2);
    edtLogin->setObjectName("edtLogin");
    edtSenha = new QLineEdit(Panel2);
    edtSenha->setObjectName("edtSenha");
    edtSenha->setEchoMode(QLineEdit::Password);
    // Both fields share the same 30-character limit and CaixaLetras mode.
    for (QLineEdit* e : {edtLogin, edtSenha}) {
        e->setMaxLength(30);
        CaixaLetras::Aplica(e, CaixaLetras::Modo::Maiusculas);
    }
    btnLiberar = new QPushButton("OK", Panel2);
    btnCancelar = new QPushButton("Cancelar", Panel2);
    for (QPushButton* b : {btnLiberar, btnCancelar}) {
        // With autoDefault off, a focused button never becomes the dialog's default, so Enter does
        // not click it.
        b->setAutoDefault(false);
    }
    corpo->addRow("LOGIN", edtLogin);
    corpo->addRow("SENHA", edtSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnLiberar);
    botoes->addWidget(btnCancelar);
    corpo->addRow(botoes);
    setTabOrder(edtLogin, edtSenha);
    setTabOrder(edtSenha, btnLiberar);
    setTabOrder(btnLiberar, btnCancelar);
    resize(360, 170);

    connect(btnLiberar, &QPushButton::clicked, this, &TfrmLiberacaoPreco2::btnLiberarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    edtSenha->installEventFilter(this);
    edtLogin->setFocus();
    // After wrong passwords in a row the attempt waits, the window still drawn but closed to
    // keys meanwhile.
    liberacao_.Espera = [this](int milissegundos) {
        Panel2->setEnabled(false);
        // The local loop keeps painting and timers running but drops user input until the timer
        // ends it; the lambda blocks its caller for the whole wait.
        QEventLoop espera;
        QTimer::singleShot(milissegundos, &espera, &QEventLoop::quit);
        espera.exec(QEventLoop::ExcludeUserInputEvents);
        Panel2->setEnabled(true);
    };
}

void TfrmLiberacaoPreco2::MostraLiberado(const QString& texto) {
    lblLiberado->setText(texto);
    lblLiberado->setVisible(!texto.isEmpty());
    // Taller by the lines said: the window's size is fixed once it is shown.
    resize(width(), 170 + lblLiberado->heightForWidth(width() - 24));
}

// edtSenhaExit: leaving the password field attempts the release.
bool TfrmLiberacaoPreco2::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == edtSenha && evento->type() == QEvent::FocusOut && isVisible()) {
        // The call is queued so that the attempt runs after the focus change has finished, not
        // inside the filter. When clicking OK also takes focus from the password field, both calls
        // arrive, and tentou_ turns the second one away.
        QMetaObject::invokeMethod(this, &TfrmLiberacaoPreco2::btnLiberarClick,
                                  Qt::QueuedConnection);
    }
    return TfrmModelo::eventFilter(alvo, evento);
}

bool TfrmLiberacaoPreco2::FormKeyDown(QKeyEvent* tecla) {
    if (tecla->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return TfrmModelo::FormKeyDown(tecla);
}

void TfrmLiberacaoPreco2::btnLiberarClick() {
    // tentou_ stays set once the dialog is accepted, so a late queued call does nothing.
    if (tentou_) {
        return;
    }
    tentou_ = true;
    // Reset before the attempt, so a thrown database error leaves it false.
    DescontoLiberado = false;
    try {
        DescontoLiberado = liberacao_.btnLiberarClick(edtLogin->text(), edtSenha->text());
    } catch (const ErroBanco& e) {
        dialogos().Mensagem("PDV LUMIRA", e.Mensagem(), Icone::Erro);
    }
    // Both retry branches clear tentou_, so the next exit from the field or click on OK can try
    // again.
    if (!DescontoLiberado && liberacao_.SenhaErrada()) {
        // A mistyped password: the supervisor types it again, the discount stays as typed.
        edtSenha->clear();
        edtSenha->setFocus();
        tentou_ = false;
        return;
    }
    if (!DescontoLiberado && liberacao_.PedeOutroOperador()) {
        // The cashier's own login: the window waits for someone else's.
        edtLogin->clear();
        edtSenha->clear();
        edtLogin->setFocus();
        tentou_ = false;
        return;
    }
    // This line is also reached after a database error that is neither of the two retry cases, and
    // the dialog is then accepted with DescontoLiberado false.
    accept();
}
