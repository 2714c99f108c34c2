#pragma once

#include "servidor/query.h"

#include <functional>

#include <QDialog>

class Conexao;
class Dialogos;
class QFrame;
class QKeyEvent;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// A text field with this property set stays yellow when it loses the focus.
inline constexpr const char* kSempreAmarelo = "sempreAmarelo";

// The common window of the register's secondary windows: a fixed frame without caption buttons,
// centred, with a title panel (Panel1) and a work panel (Panel2). Enter moves the focus on as Tab
// does (wrapping), and exactly the focused text field is yellow.
class TfrmModelo : public QDialog {
    Q_OBJECT
public:
    TfrmModelo(Conexao& conexao, Dialogos& dialogos, QWidget* pai = nullptr);
    ~TfrmModelo() override;

    QFrame* Panel1;
    QFrame* Panel2;
    Query qryEu;

    // The title panel's "Sair [ESC]" button, added to `barra` (Esc reaches it by the window's
    // keys; the button never takes the focus).
    QPushButton* BotaoSair(QBoxLayout* barra);
    // A bold caption on the title panel, taking the free width of `barra`.
    QLabel* TituloDoPainel(QBoxLayout* barra, const QString& texto);
    // Colours the text fields: the focused one yellow, all others white but those that carry the
    // property kSempreAmarelo (the fields a window draws yellow for good).
    void Pinta();
    // True when the operating system reports a network connection to the outside.
    static bool DetectarInternet();
    // The display of a floating-point field in the windows' grids: ",0.00;-,0.00".
    static QString FormataNumeroQuery(double valor);

protected:
    // Sees every key before the focused control; return true to swallow it.
    virtual bool FormKeyDown(QKeyEvent* tecla);
    // The keys of a window built around a list: Esc leaves, Enter in the list chooses.
    bool TeclasDeLista(QKeyEvent* tecla, QWidget* lista, const std::function<void()>& escolhe);
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* tecla) override;
    Dialogos& dialogos() { return dialogos_; }

private:
    Dialogos& dialogos_;
    QMetaObject::Connection conexaoFoco_;
};
