#pragma once

#include "data/dinheiro.h"
#include "modelo.h"

#include <optional>

class QLineEdit;

// "SANGRIA" (cash taken to the safe) or "SUPRIMENTO" (change brought in): "VALOR" and "MOTIVO",
// Enter moving to the next and confirming on the last. Esc leaves.
class TfrmMovimentoCaixa : public TfrmModelo {
    Q_OBJECT
public:
    TfrmMovimentoCaixa(Conexao& conexao, Dialogos& dialogos, bool sangria, QWidget* pai = nullptr);

    QLineEdit *edtValor, *edtMotivo;
    // What was confirmed; empty until then.
    std::optional<std::pair<Dinheiro, QString>> Confirmado;

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;
};
