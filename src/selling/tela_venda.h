#pragma once

#include <QString>

// The texts of the sale window that the register's logic reads and writes. The window mirrors
// them on its labels and fields after every command (and at once when the logic asks for a
// repaint); what the cashier types is copied in before a command runs.
struct TelaVenda {
    QString Edit1;                            // the code field
    QString EditNum15 = QStringLiteral("1");  // the quantity of the next item
    QString lblProd;                          // description of the current item
    QString lblUnitario = QStringLiteral("0,00");
    QString lblSubTotal = QStringLiteral("0,00");
    QString lblTotal = QStringLiteral("0,00");
    QString lblDesconto = QStringLiteral("DESCONTO: 0,00");
    QString lblQtItens = QStringLiteral("Total de Itens: ");
    QString lblCOO;  // number of the open sale
    QString lblMensagem = QStringLiteral("CAIXA LIVRE");
    QString lblUsuario;
    bool lblUsuarioVisivel = false;
    QString lblCaixa;
    bool lblCaixaVisivel = false;
    QString lblAtualizacao;
    // The connection's state in the status line after an outage (empty: nothing to say).
    QString lblConexao;
    bool Image1Habilitada = true;  // the background picture
    // After a command the focus goes to the code field, unless the command says it stays.
    bool FocoNoCodigo = true;
    // The command left a code in the field for another try: it is selected, so that the next
    // scan replaces it instead of adding its digits to it.
    bool SelecionaCodigo = false;
};
