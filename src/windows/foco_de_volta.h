#pragma once

#include <QObject>

class QApplication;

// Without a window manager nobody moves the keyboard when a dialog closes: the X server gives it
// to the root window, and Tab, digits, F9 and Esc do nothing until a mouse click. Every dialog of
// the register that closes hands the keyboard back to the window under it (the modal one still
// open, else the window it was opened over, else the main window). With a window manager this
// is what the manager does anyway.
class FocoDeVolta : public QObject {
    Q_OBJECT
public:
    // Watches every dialog of the application from now on.
    static void Instala(QApplication& aplicacao);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    using QObject::QObject;
};
