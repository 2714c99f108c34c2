#pragma once

#include <QString>

class Caixa;

// The quick customer search of the payment window ("CPF/CLIENTE" and Enter): the sale window's
// customer query is run again for a name fragment, a CPF or a CNPJ however it was typed. Returns
// the number of customers found.
int BuscaClienteRapida(Caixa& caixa, const QString& texto);

class Query;

// The list of the customer search window: every customer with a name, or those whose name or
// trade name contains the filter, by name.
void ListaClientes(Query& qryCliente, const QString& filtro);

// A customer chosen in the list: it becomes the sale's customer for the closing (CodCliVenda);
// with the payment window open, also the sale window's customer query.
void EscolheCliente(Caixa& caixa, qint64 codcli, bool pagamentoAberto);
