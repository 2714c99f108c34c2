#pragma once

#include "entrada_finalizacao.h"
#include "pagamento.h"

#include <QJsonObject>

// A payment window's state at its finishing as the journal keeps it while the register sells
// through an outage (every field, the working amounts, and what the window gave besides), so
// that the delivery finishes the sale with exactly what the cashier took.
QJsonObject RegistraPagamento(const Pagamento& pagamento, const EntradaFinalizacao& entrada);
void RestauraPagamento(const QJsonObject& registro, Pagamento& pagamento,
                       EntradaFinalizacao& entrada);
