#pragma once

#include "turno_caixa.h"

#include <QStringList>

// What the till's day prints on the receipt printer, as lines of the printer's tag language.
struct CabecalhoTurno {
    QString loja;      // the shop's name
    QString caixa;     // the register's number
    QString operador;  // who is at the till
    QDateTime agora;
    bool reimpressao = false;  // printed again: "REIMPRESSÃO" under the title
};

// The slip of a cash drop ("SANGRIA") or top-up ("SUPRIMENTO"): register, operator, when, the
// amount, the reason and a line for a signature. The drawer opens after it.
QStringList ComprovanteMovimento(const CabecalhoTurno& c, const MovimentoCaixa& m, int colunas);

// What the closing report says of the session: the counts, the float and its difference, the
// drops and top-ups, the sales, the supervisor who released a difference.
struct ResumoFechamento {
    Turno turno;
    std::vector<LinhaFechamento> linhas;
    std::vector<MovimentoCaixa> movimentos;
    Dinheiro ficaNoCaixa;
    TurnoCaixa::Vendas vendas;
    QString supervisor;  // empty when none released
    // Sales held in the journal for a person (the server refused them): what each is and its
    // amount, listed apart, never counted as delivered.
    std::vector<std::pair<QString, Dinheiro>> retidas;
    // The first count's total difference, printed beside the closing's when a recount found
    // another; and the difference the supervisor released (with `supervisor`).
    std::optional<Dinheiro> diferencaPrimeiraContagem;
    Dinheiro diferencaLiberada;
};

// "FECHAMENTO DE CAIXA": per tender type expected, counted and difference (a shortage with its
// minus sign), the totals (with the first count's difference, when a recount found another), and
// the rest of the summary, ending with the difference a supervisor released and who did.
QStringList RelatorioFechamento(const CabecalhoTurno& c, const ResumoFechamento& r, int colunas);
