#pragma once

#include "data/query.h"
#include "estado_caixa.h"
#include "lista_itens.h"
#include "sessao_operador.h"
#include "tela_venda.h"

#include <functional>

class Conexao;
class Dialogos;

// The register: its state, the operator, the texts of the sale window and the queries that the
// commands share. One instance lives as long as the sale window.
class Caixa {
public:
    Caixa(Conexao& conexao, Dialogos& dialogos);

    Conexao& conexao() { return conexao_; }
    Dialogos& dialogos() { return dialogos_; }
    EstadoCaixa Estado;
    SessaoOperador Sessao;
    TelaVenda Tela;

    // "select * from cadparametos[ where codfilial=N]": its first row is the parameter row.
    Query qryParametros;
    // The sale's customer row.
    Query qryCliente;
    ListaItens Itens;

    // Asks the window to show the screen texts at once (for messages that must repaint now).
    std::function<void()> Repinta;

    // Closes and opens the parameter query again.
    void ReabreParametros();

    // Opens a new sale: a pedido row for the consumer customer, the item list of the new sale.
    void AbrirCupom1Click();
    // Closes and reopens the item list, recomputing total, line index and count.
    void Soma();

    // Screen routines.
    void Limpa();
    void LimpaMenor();
    void Aguarde();
    void Pronto();
    void Desabilita();

    // A "*" typed in the code field: its text becomes the quantity when it is a number above zero
    // (to four decimals); otherwise the quantity goes back to "1". The code field is emptied.
    void Edit1Asterisco();

    // The sale window's first activation after the login.
    void FormActivate();

private:
    void repinta();

    Conexao& conexao_;
    Dialogos& dialogos_;
};
