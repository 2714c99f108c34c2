/*
 * Runs the operator's login as a frameless modal dialog that is driven by keys alone. The
 * constructor builds the two fields, two hidden buttons and the grid, and gives the LoginOperador
 * a wait that freezes the window during a back-off. Enter in the password does not try the login
 * directly: keyPressEvent moves the focus to the name, the password's focus-out queues a click on
 * BitBtn1, and BitBtn1Click calls Tentar and then accepts, rejects or clears the password. Esc
 * goes to BitBtn2Click, which marks the end as requested, and FimSolicitado tells the caller which
 * way the window closed.
 */
#include "login.h"

#include "caixa_letras.h"
#include "selling/caixa.h"

#include <QEventLoop>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

TLogin::TLogin(Caixa& caixa, const QString& chaveAES, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::FramelessWindowHint), caixa_(caixa), login_(caixa, chaveAES) {
    setObjectName("TLogin");
    setWindowTitle("PDV Lumira");
    setModal(true);
    setStyleSheet(
        "TLogin { background: #10243e; border: 2px solid #4f8fd8; }"
        "QLabel { color: #f2f5f8; }"
        "QLabel#Label2 { font-size: 26pt; font-weight: bold; }"
        "QLabel#lfuncao { font-size: 12pt; color: #a9c6ea; }"
        "QLabel#slogan { font-size: 9pt; color: #a9c6ea; }"
        "QLineEdit { font-size: 16px; font-weight: bold; padding: 4px; color: black; }");

    lfuncao = new QLabel("Login do Sistema", this);
    lfuncao->setObjectName("lfuncao");
    auto* Label1 = new QLabel("PDV LUMIRA", this);
    Label1->setObjectName("Label2");
    auto* slogan = new QLabel("Venda rápida no balcão,\ncupom certo no papel.", this);
    slogan->setObjectName("slogan");
    ValorNome = new QLineEdit(this);
    ValorNome->setObjectName("ValorNome");
    ValorNome->setToolTip("Digite seu nome de login");
    ValorNome->setMaxLength(15);
    CaixaLetras::Aplica(ValorNome, CaixaLetras::Modo::Maiusculas);
    ValorSenha = new QLineEdit(this);
    ValorSenha->setObjectName("ValorSenha");
    ValorSenha->setToolTip("Digete a sua senha (máximo de 7 dígitos");
    // Seven characters at most, so a longer password can never be typed or checked.
    ValorSenha->setMaxLength(7);
    ValorSenha->setEchoMode(QLineEdit::Password);
    CaixaLetras::Aplica(ValorSenha, CaixaLetras::Modo::Minusculas);
    // The buttons lie outside the visible area: the operator uses Enter and Esc.
    BitBtn1 = new QPushButton("OK", this);
    BitBtn2 = new QPushButton("Cancelar", this);
    BitBtn1->setVisible(false);
    BitBtn2->setVisible(false);
    // Neither hidden button may become the dialog's default, so Enter reaches keyPressEvent
    // instead of clicking one.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(28, 22, 28, 22);
    grade->addWidget(Label1, 0, 0, 1, 2);
    grade->addWidget(lfuncao, 1, 0, 1, 2);
    grade->addWidget(new QLabel("Usuário:", this), 2, 0);
    grade->addWidget(ValorNome, 2, 1);
    grade->addWidget(new QLabel("Senha:", this), 3, 0);
    grade->addWidget(ValorSenha, 3, 1);
    grade->addWidget(slogan, 4, 0, 1, 2);
    setFixedSize(420, 250);
    // After wrong passwords in a row without the server the attempt waits, the window still
    // drawn but closed to keys meanwhile.
    login_.Espera = [this](int milissegundos) {
        setEnabled(false);
        QEventLoop espera;
        QTimer::singleShot(milissegundos, &espera, &QEventLoop::quit);
        espera.exec(QEventLoop::ExcludeUserInputEvents);
        setEnabled(true);
    };

    setTabOrder(ValorNome, ValorSenha);
    // The filter colours the focused field and turns leaving the password into a login attempt.
    ValorNome->installEventFilter(this);
    ValorSenha->installEventFilter(this);
    // Forwarded only when a handler is set, once for each change of the name's text.
    connect(ValorNome, &QLineEdit::textChanged, this, [this](const QString& texto) {
        if (ValorNomeChange) {
            ValorNomeChange(texto);
        }
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TLogin::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (QScreen* tela = screen()) {
        // Centres the window on the screen's free area. With 1920 by 1040 free, the free area's
        // centre (959, 519) minus the 420 by 250 rectangle's centre (209, 124) puts the window at
        // (750, 395).
        move(tela->availableGeometry().center() - rect().center());
    }
    ValorNome->setFocus();  // FormActivate
}

void TLogin::pinta(QLineEdit* campo, bool focado) {
    QPalette paleta = campo->palette();
    paleta.setColor(QPalette::Base, focado ? Qt::yellow : Qt::white);
    campo->setPalette(paleta);
}

bool TLogin::eventFilter(QObject* alvo, QEvent* evento) {
    auto* campo = qobject_cast<QLineEdit*>(alvo);
    if (!campo) {
        return false;
    }
    if (evento->type() == QEvent::FocusIn) {
        pinta(campo, true);
    } else if (evento->type() == QEvent::FocusOut) {
        pinta(campo, false);
        const auto razao = static_cast<QFocusEvent*>(evento)->reason();
        // ValorSenhaExit: leaving the password field tries the login (not when another window,
        // a message box for instance, merely takes the focus).
        if (campo == ValorSenha && razao != Qt::ActiveWindowFocusReason &&
            razao != Qt::PopupFocusReason && isVisible()) {
            // Queued, so the attempt runs from the event loop after the focus change has finished,
            // not inside this filter.
            QMetaObject::invokeMethod(BitBtn1, &QPushButton::click, Qt::QueuedConnection);
        }
    }
    // Always false, so the fields still receive their own focus events.
    return false;
}

void TLogin::keyPressEvent(QKeyEvent* tecla) {
    switch (tecla->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // As Tab: Enter in the password moves the focus on, which tries the login.
            if (ValorSenha->hasFocus()) {
                // Moving to the name with a tab reason makes the password's focus-out start the
                // attempt, and it leaves the cursor where a refused login begins again.
                ValorNome->setFocus(Qt::TabFocusReason);
            } else {
                focusNextChild();
            }
            return;
        case Qt::Key_Escape:
            BitBtn2Click();
            return;
        default:
            QDialog::keyPressEvent(tecla);
    }
}

void TLogin::BitBtn1Click() {
    // A second attempt can arrive while the first is still inside Tentar, because its wait runs an
    // event loop that delivers queued clicks. That attempt is dropped, as is one arriving after
    // the dialog has closed.
    if (tentando_ || !isVisible()) {
        return;
    }
    tentando_ = true;
    const auto resultado = login_.Tentar(ValorNome->text(), ValorSenha->text());
    // The flag is cleared before the result is acted on, so a refusal leaves the next try open.
    tentando_ = false;
    switch (resultado) {
        case LoginOperador::Resultado::Aceito:
            accept();
            break;
        case LoginOperador::Resultado::Bloqueado:
            // Being blocked also counts as an end requested, so the caller learns the program
            // should stop.
            fimSolicitado_ = true;
            reject();
            break;
        case LoginOperador::Resultado::Recusado:
            // A refusal keeps the name, empties the password and returns to the name for another
            // try.
            ValorSenha->clear();
            ValorNome->setFocus(Qt::OtherFocusReason);
            break;
    }
}

void TLogin::BitBtn2Click() {
    fimSolicitado_ = true;
    reject();
}
