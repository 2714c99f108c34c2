#include "previa_teclado.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

PreviaTeclado::PreviaTeclado(QWidget* janela, Tratador aoPressionar)
    : QObject(janela), janela_(janela), aoPressionar_(std::move(aoPressionar)) {
    qApp->installEventFilter(this);
}

bool PreviaTeclado::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress && evento->type() != QEvent::ShortcutOverride) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(alvo);
    if (!widget || (widget != janela_ && !janela_->isAncestorOf(widget))) {
        return false;
    }
    if (widget->window() != janela_) {
        return false;  // a window of its own (a modal one) that happens to be a child
    }
    if (evento->type() == QEvent::ShortcutOverride) {
        return false;
    }
    // A key the focused control ignores travels on to its parents, and application filters see
    // it again at each of them: preview it once, at the control it was sent to.
    const QWidget* focado = QApplication::focusWidget();
    if (widget != (focado ? focado : janela_)) {
        return false;
    }
    return aoPressionar_(static_cast<QKeyEvent*>(evento));
}
