#pragma once

#include "modelo.h"
#include "valores/dinheiro.h"

#include <optional>

class QLineEdit;

// "ABERTURA DE CAIXA": the cashier counts the drawer and types the float ("FUNDO DE TROCO");
// Enter confirms. What is expected is not shown. Esc leaves without opening.
class TfrmAberturaCaixa : public TfrmModelo {
    Q_OBJECT
public:
    TfrmAberturaCaixa(Conexao& conexao, Dialogos& dialogos, QWidget* pai = nullptr);

    QLineEdit* edtFundo;
    // The float typed; null until Enter.
    std::optional<Dinheiro> Fundo;

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;
};
