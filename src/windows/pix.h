#pragma once

#include "modelo.h"
#include "sale/cobranca_pix.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "PIX": the static QR code of the sale's PIX amount, big enough to scan from a phone at arm's
// length, with the amount, the receiver and the "Pix Copia e Cola" text (F2 copies it). Enter
// ("PIX RECEBIDO") confirms the payment; Esc gives it up.
class TfrmPix : public TfrmModelo {
    Q_OBJECT
public:
    TfrmPix(Caixa& caixa, const CobrancaPix::Codigo& codigo, QWidget* pai = nullptr);

    QLabel* lblQrCode;
    QLabel* lblValor;
    QLabel* lblRecebedor;
    QLineEdit* edtCopiaECola;
    QPushButton* btnRecebido;

    // The QR code of `texto`, `lado` pixels at least, with its quiet zone.
    static QImage DesenhaQrCode(const QString& texto, int lado);

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;
};
