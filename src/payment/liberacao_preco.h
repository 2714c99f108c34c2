#pragma once

#include "selling/login_operador.h"

#include <QString>
#include <functional>

class Caixa;
class Pagamento;
struct TelaPagamento;

// The supervisor's release of a discount above the allowed maximum (TfrmLiberacaoPreco2): a
// user allowed to release prices, other than the operator at the till, types login and password.
// The release is recorded by the finishing, in its own transaction (GravaLiberacao), so that a
// release of a sale that is then not finished leaves no row.
class LiberacaoPreco {
public:
    LiberacaoPreco(Caixa& caixa, const Pagamento& pagamento)
        : caixa_(caixa), pagamento_(pagamento) {}

    // btnLiberarClick: one attempt. True when the user may release (DescontoLiberado). After
    // three wrong logins or passwords in a row on this register, each attempt first waits
    // (EsperaAntesDaTentativa); every wrong one is logged with the login tried and the register.
    bool btnLiberarClick(const QString& login, const QString& senha);
    // The last attempt's login or password was wrong: the supervisor may type them again.
    bool SenhaErrada() const { return senhaErrada_; }
    // The last attempt was the operator at the till's own, or that of the operator whose work
    // is released (Dono): someone else may type theirs.
    bool PedeOutroOperador() const { return outroOperador_; }
    static constexpr const char* kOutroOperador =
        "A liberação é de outro operador: quem está no caixa não libera o que fez. Chame o "
        "supervisor para digitar o login e a senha dele.";
    static constexpr const char* kOutroQueODono =
        "A liberação é de outro operador: quem abriu este caixa não libera o fechamento dele. "
        "Chame outro supervisor para digitar o login e a senha dele.";

    // The wait before an attempt after `falhasSeguidas` wrong ones, as at the login.
    static int EsperaAntesDaTentativa(int falhasSeguidas) {
        return LoginOperador::EsperaAntesDaTentativa(falhasSeguidas);
    }
    // How the wait is made (the window keeps drawing meanwhile); tests record it.
    std::function<void(int milissegundos)> Espera;
    // What is released, as the log says it: the sale's discount by default; a drawer's closing
    // difference ("diferença do fechamento de caixa") when the drawer asks.
    QString Assunto;
    // The code (codusur) of the operator whose work is released when it is not the one at the
    // till (a drawer another operator opened): she does not release it either.
    QString Dono;

private:
    QString assunto() const;

    Caixa& caixa_;
    const Pagamento& pagamento_;
    bool senhaErrada_ = false;
    bool outroOperador_ = false;
};

// Records a granted release, inside the finishing's transaction: the supervisor who released it
// (the logged-in operator when none was asked), the sale and the payment window's five amounts as
// the window shows them.
void GravaLiberacao(Caixa& caixa, const TelaPagamento& tela);
