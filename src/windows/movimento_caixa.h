#pragma once

#include "modelo.h"
#include "valores/dinheiro.h"

#include <functional>
#include <optional>

class QLineEdit;

// "SANGRIA" (cash taken to the safe) or "SUPRIMENTO" (change brought in): "VALOR" and "MOTIVO",
// Enter moving to the next and confirming on the last; an amount refused (a drop above what the
// drawer holds) is said when it is typed, and the window stays. Esc leaves.
class TfrmMovimentoCaixa : public TfrmModelo {
    Q_OBJECT
public:
    TfrmMovimentoCaixa(Conexao& conexao, Dialogos& dialogos, bool sangria, QWidget* pai = nullptr);

    QLineEdit *edtValor, *edtMotivo;
    // What was confirmed; empty until then.
    std::optional<std::pair<Dinheiro, QString>> Confirmado;
    // Checks the amount as soon as it is typed (Enter on "VALOR") and again at the confirmation:
    // a refusal is said and the window stays, the amount selected for another try.
    std::function<std::optional<QString>(Dinheiro valor)> ConfereValor;

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;

private:
    bool valorAceito();
};
