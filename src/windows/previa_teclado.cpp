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
    // A key the control ignores travels on to its parent, then the parent's parent, and the
    // application's filters see it again at each: preview it once, where it was sent.
    const bool propagacao =
        evento == ultimoEvento_ && ultimoAlvo_ && widget == ultimoAlvo_->parentWidget();
    ultimoEvento_ = evento;
    ultimoAlvo_ = widget;
    if (propagacao) {
        return false;
    }
    return aoPressionar_(static_cast<QKeyEvent*>(evento));
}
