#pragma once

#include "vendedores.h"

#include <QDateTime>
#include <QString>

// What the payment window gives the finishing besides its amounts.
struct EntradaFinalizacao {
    QString edtCliente;      // "CPF/CLIENTE"
    QString edtDocumento;    // "DOCUMENTO"
    QString edtAutorizacao;  // "AUTORIZAÇÃO"
    int spParcelas = 1;      // "PARCELAS"
    Vendedor vendedor;       // the drop-down's current row
    // The PIX charge the cashier confirmed in the "PIX" window (its transaction id; empty: the
    // PIX amount was only typed).
    QString txidPix;
    // A charge of the shop's bank, confirmed by it: its payment's end-to-end id and time.
    bool pixDinamico = false;
    QString e2eidPix;
    QDateTime pixPagoEm;
};
