#pragma once

#include "modelo.h"
#include "payment/vendedores.h"

#include <vector>

class Caixa;
class QComboBox;
class QPushButton;

// "Seleção do Vendedor": on a register that does not take payments, the closing asks here who
// made the sale; leaving (Esc or the button) writes the choice.
class TfrmSelecaoVendedor : public TfrmModelo {
    Q_OBJECT
public:
    TfrmSelecaoVendedor(Caixa& caixa, QWidget* pai = nullptr);

    QComboBox* DBLookupComboBox1;
    QPushButton* btnSair;

    void btnSairClick();

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;

private:
    Caixa& caixa_;
    std::vector<Vendedor> vendedores_;
};
