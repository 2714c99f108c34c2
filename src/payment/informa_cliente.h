#pragma once

#include <QString>
#include <vector>

class Caixa;

// One address answered by the postal-code service.
struct EnderecoCep {
    QString tipoLogradouro;  // may be empty when the street name carries it
    QString logradouro;
    QString complemento;
    QString bairro;
    QString municipio;
    QString codigoIbge;
    QString uf;
};

// The fields of the customer identification window, as their texts (the masked ones with their
// punctuation).
struct TelaCliente {
    QString edtCPF, edtTelefone, dtNascimento, edtNome, edtCEP, edtEndereco, edtNumero, edtBairro,
        edtCidade, edtUF, edtComplemento, edtCodMunicipio;
};

// The customer identification of the payment window ("Infomar Cliente"): lookup by CPF or phone,
// the address from a postal code, saving the customer and putting it on the open sale.
class InformaCliente {
public:
    explicit InformaCliente(Caixa& caixa) : caixa_(caixa) {}

    TelaCliente Tela;
    bool Novo = false;
    QString CodigoDoCliente;

    // Leaving the CPF field: "Documento Inválido" and "000.000.000-00" for an invalid CPF;
    // a CPF with digits is looked up.
    void edtCPFExit();
    void edtTelefoneExit();
    // The lookup by CPF or phone (the other empty); fills the form from the customer found.
    void Procura(const QString& cpf, const QString& telefone);
    // The answer of the postal-code service: the last address stays in the form.
    void CEP1BuscaEfetuada(const std::vector<EnderecoCep>& enderecos);
    // Saves (insert for a new customer, update otherwise), finds the row again and puts it on
    // the open sale. Throws (nothing saved) when the birth date is not a date.
    void btnFinalizarClick();

private:
    Caixa& caixa_;
};
