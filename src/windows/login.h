#pragma once

#include "selling/login_operador.h"

#include <QDialog>
#include <functional>

class Caixa;
class QLabel;
class QLineEdit;
class QPushButton;

// The operator login window, shown once at start-up. Driven by Enter and Esc alone: Enter in the
// name moves to the password, Enter in the password tries the login; Esc ends the program.
class TLogin : public QDialog {
    Q_OBJECT
public:
    TLogin(Caixa& caixa, const QString& chaveAES, QWidget* pai = nullptr);

    QLineEdit* ValorNome;
    QLineEdit* ValorSenha;
    QPushButton* BitBtn1;  // "OK": the login attempt
    QPushButton* BitBtn2;  // "Cancelar": ends the program
    QLabel* lfuncao;

    // Called with the name as it is typed (the sale window's operator label follows it).
    std::function<void(const QString&)> ValorNomeChange;
    // True when the window was left because the operator is blocked or gave up.
    bool FimSolicitado() const { return fimSolicitado_; }
    // The login's logic (the local verifier for logging in without the server is set there).
    LoginOperador& Logica() { return login_; }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* tecla) override;
    void showEvent(QShowEvent* evento) override;

private:
    void BitBtn1Click();
    void BitBtn2Click();
    void pinta(QLineEdit* campo, bool focado);

    Caixa& caixa_;
    LoginOperador login_;
    bool tentando_ = false;
    bool fimSolicitado_ = false;
};
