#pragma once

#include "busca_cep.h"
#include "modelo.h"
#include "payment/informa_cliente.h"

class Caixa;
class QPushButton;

// "Infomar Cliente": the customer of the sale by CPF or phone, the address from the CEP, saved
// with "FINALIZAR [F9]" and put on the open sale.
class TfrmInformaCliente : public TfrmModelo {
    Q_OBJECT
public:
    TfrmInformaCliente(Caixa& caixa, const QString& urlCep, QWidget* pai = nullptr);

    QLineEdit *edtCPF, *edtTelefone, *dtNascimento, *edtNome, *edtCEP, *edtEndereco, *edtNumero,
        *edtBairro, *edtCidade, *edtUF, *edtComplemento, *edtCodMunicipio;
    QPushButton *btnFinalizar, *btnSair;

    // Whether the computer has a network connection (replaced by tests).
    std::function<bool()> TemInternet = &TfrmModelo::DetectarInternet;

    void btnFinalizarClick();
    void edtCEPKeyDown();

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void copia();
    void espelha();

    InformaCliente cliente_;
    BuscaCep cep_;
};
