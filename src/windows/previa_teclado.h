#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

// Keyboard preview: the window sees every key pressed in it before the focused control does.
// The handler returns true to swallow the key. Keys of other windows (a modal window opened on
// top) are not seen.
class PreviaTeclado : public QObject {
public:
    using Tratador = std::function<bool(QKeyEvent*)>;
    PreviaTeclado(QWidget* janela, Tratador aoPressionar);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    QWidget* janela_;
    Tratador aoPressionar_;
    const QEvent* ultimoEvento_ = nullptr;
    QPointer<QWidget> ultimoAlvo_;
};
