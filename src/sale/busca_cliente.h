#pragma once

#include <QString>

class Caixa;

// A LIKE pattern that finds the text anywhere, its own % and _ taken literally (escape '!').
QString PadraoContem(const QString& texto);

// The quick customer search of the payment window ("CPF/CLIENTE" and Enter): the sale window's
// customer query is run again for a name fragment, a CPF or a CNPJ however it was typed. Returns
// the number of customers found.
int BuscaClienteRapida(Caixa& caixa, const QString& texto);
