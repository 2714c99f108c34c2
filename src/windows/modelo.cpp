/*
 * Base of the modal secondary windows: a captionless dialog, not deleted on close, split into a
 * fixed-height title frame over a stretching work frame. Every key first goes through
 * PreviaTeclado to the virtual FormKeyDown, where subclasses add their commands and fall back on
 * this class's Enter-as-Tab. A connection to the application's focus changes repaints the window's
 * text fields and selects the text of the field gaining focus. showEvent freezes the size, centres
 * the window and paints once more, while keyPressEvent swallows Enter and Esc so that only
 * FormKeyDown gives them meaning.
 */
#include "modelo.h"

#include "previa_teclado.h"
#include "valores/formato_numero.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

TfrmModelo::TfrmModelo(Conexao& conexao, Dialogos& dialogos, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      qryEu(conexao),
      dialogos_(dialogos) {
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setFixedHeight(41);
    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);

    // The lambda calls FormKeyDown virtually when a key arrives, after construction has finished,
    // so a subclass's override is the one reached.
    new PreviaTeclado(this, [this](QKeyEvent* tecla) { return FormKeyDown(tecla); });
    conexaoFoco_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antigo, QWidget* novo) {
            // Only changes that touch a widget inside this window count, whether the focus leaves
            // it or arrives in it.
            const bool nossa = (antigo && isAncestorOf(antigo)) || (novo && isAncestorOf(novo));
            if (!nossa) {
                return;  // focus moving in another window (maybe one of ours closing)
            }
            Pinta();
            // A field that gets the focus has its text selected: typing replaces it.
            if (auto* campo = qobject_cast<QLineEdit*>(novo); campo && isAncestorOf(campo)) {
                // Deferred until the focus change has been delivered. With the field as context,
                // the call is dropped if the field is destroyed first.
                QTimer::singleShot(0, campo, [campo] { campo->selectAll(); });
            }
        });
    // The tooltip palette is application-wide: from the first such window on, every tooltip has a
    // yellow base.
    QPalette dica = QToolTip::palette();
    dica.setColor(QPalette::ToolTipBase, Qt::yellow);
    QToolTip::setPalette(dica);
}

TfrmModelo::~TfrmModelo() {
    // Children dying take their focus with them: no painting of a window being destroyed.
    disconnect(conexaoFoco_);
}

bool TfrmModelo::FormKeyDown(QKeyEvent* tecla) {
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
        focusNextChild();  // the key still reaches the control that had the focus
    }
    // False lets the key go on to the focused control.
    return false;
}

void TfrmModelo::keyPressEvent(QKeyEvent* tecla) {
    // Enter and Esc are the windows' own commands, not the dialog's default button and reject.
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter ||
        tecla->key() == Qt::Key_Escape) {
        // Otherwise QDialog would reject on Esc and press a default button on Enter.
        tecla->accept();
        return;
    }
    QDialog::keyPressEvent(tecla);
}

void TfrmModelo::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Locks the size a subclass set before showing; for example, a resize(460, 160) stays fixed at
    // 460 by 160.
    setFixedSize(size());
    if (QScreen* tela = screen()) {
        move(tela->availableGeometry().center() - rect().center());
    }
    Pinta();
}

namespace {

// The text fields of a window, not those of the windows it opened (one may be closing).
void camposDaJanela(QWidget* widget, QList<QLineEdit*>& campos) {
    for (QObject* filho : widget->children()) {
        auto* w = qobject_cast<QWidget*>(filho);
        // Child windows are skipped, but ordinary child widgets are searched all the way down, so
        // fields inside panels are found.
        if (!w || w->isWindow()) {
            continue;
        }
        if (auto* campo = qobject_cast<QLineEdit*>(w)) {
            campos << campo;
        }
        camposDaJanela(w, campos);
    }
}

}  // namespace

QPushButton* TfrmModelo::BotaoSair(QBoxLayout* barra) {
    auto* botao = new QPushButton("Sair [ESC]", Panel1);
    botao->setObjectName("btnSair");
    botao->setToolTip("SAIR [ESC]");
    botao->setAutoDefault(false);
    // Because it never takes the focus, clicking it leaves the focused field and its yellow as
    // they were.
    botao->setFocusPolicy(Qt::NoFocus);
    barra->addWidget(botao);
    return botao;
}

QLabel* TfrmModelo::TituloDoPainel(QBoxLayout* barra, const QString& texto) {
    auto* rotulo = new QLabel(texto, Panel1);
    QFont negrito = rotulo->font();
    negrito.setBold(true);
    rotulo->setFont(negrito);
    barra->addWidget(rotulo, 1);
    return rotulo;
}

bool TfrmModelo::TeclasDeLista(QKeyEvent* tecla, QWidget* lista,
                               const std::function<void()>& escolhe) {
    // Esc leaves a list window at once. Enter chooses only while the list has the focus, and
    // anywhere else it moves on as in every window.
    if (tecla->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) && lista->hasFocus()) {
        escolhe();
        return true;
    }
    return TfrmModelo::FormKeyDown(tecla);
}

void TfrmModelo::Pinta() {
    // This is the application's focused widget. When it lies in another window, every field here
    // is white unless it is marked always yellow.
    const QWidget* focado = QApplication::focusWidget();
    QList<QLineEdit*> campos;
    camposDaJanela(this, campos);
    for (QLineEdit* campo : campos) {
        QPalette paleta = campo->palette();
        const bool amarelo = campo == focado || campo->property(kSempreAmarelo).toBool();
        paleta.setColor(QPalette::Base, amarelo ? Qt::yellow : Qt::white);
        // The text colour is forced to black on every pass, whatever the palette held before.
        paleta.setColor(QPalette::Text, Qt::black);
        campo->setPalette(paleta);
    }
}

bool TfrmModelo::DetectarInternet() {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) &&
            flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack)) {
            for (const QNetworkAddressEntry& endereco : interface.addressEntries()) {
                // The first address of an up, running, non-loopback interface that is neither
                // loopback nor link-local gives true, while an interface holding only a 169.254
                // address gives false. Nothing is contacted: only the system's interface list is
                // read.
                if (!endereco.ip().isLoopback() && !endereco.ip().isLinkLocal()) {
                    return true;
                }
            }
        }
    }
    return false;
}

QString TfrmModelo::FormataNumeroQuery(double valor) {
    return FormatFloat(",0.00;-,0.00", valor);
}
