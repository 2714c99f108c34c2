/*
 * Installs one application-wide event filter. When any top-level QDialog is hidden, it schedules a
 * zero-delay timer that reactivates the window janelaDeBaixo picks: a visible active modal, else
 * the dialog parent's window if still visible, else the first visible plain top-level window.
 */
#include "foco_de_volta.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {

// The window that had the keyboard before a dialog opened over `deBaixo` closed.
QWidget* janelaDeBaixo(QWidget* deBaixo) {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        return modal;
    }
    if (deBaixo && deBaixo->isVisible()) {
        return deBaixo;
    }
    for (QWidget* janela : QApplication::topLevelWidgets()) {
        if (janela->isVisible() && janela->windowType() == Qt::Window) {
            return janela;
        }
    }
    return nullptr;
}

}  // namespace

void FocoDeVolta::Instala(QApplication& aplicacao) {
    aplicacao.installEventFilter(new FocoDeVolta(&aplicacao));
}

bool FocoDeVolta::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::Hide) {
        if (auto* dialogo = qobject_cast<QDialog*>(objeto); dialogo && dialogo->isWindow()) {
            // The parent's window is held in a QPointer, so it turns null if destroyed before the
            // timer fires, and janelaDeBaixo then falls back to the top-level search.
            QWidget* pai = dialogo->parentWidget();
            // Once the dialog has left the modal stack (and maybe been destroyed).
            QTimer::singleShot(0, this,
                               [deBaixo = QPointer<QWidget>(pai ? pai->window() : nullptr)] {
                                   if (QWidget* janela = janelaDeBaixo(deBaixo)) {
                                       janela->activateWindow();
                                   }
                               });
        }
    }
    return QObject::eventFilter(objeto, evento);
}
