#pragma once

#include "modelo.h"
#include "payment/cobranca_pix.h"

#include <QDateTime>

class BancoPix;
class QLabel;
class QTimer;
class QLineEdit;
class QPushButton;

// "PIX": the QR code of the sale's PIX amount, big enough to scan from a phone at arm's length,
// with the amount, the receiver and the "Pix Copia e Cola" text (F2 copies it). A static code:
// Enter ("PIX RECEBIDO") confirms the payment. A charge of the shop's bank ("AGUARDANDO
// PAGAMENTO"): the bank is asked every second and a half, and the window closes by itself once
// it confirms the payment ("PIX CONFIRMADO"); the cashier cannot confirm it. Esc gives the
// payment up (and cancels the bank's charge).
class TfrmPix : public TfrmModelo {
    Q_OBJECT
public:
    // `banco`: the bank of a dynamic charge (null for the static code).
    TfrmPix(Caixa& caixa, const CobrancaPix::Codigo& codigo, BancoPix* banco = nullptr,
            QWidget* pai = nullptr);
    ~TfrmPix() override;

    QLabel* lblSituacao;
    // The bank's confirmation of a dynamic charge.
    QString E2eId;
    QDateTime PagoEm;
    // How often the bank is asked.
    static constexpr int kConsultaMs = 1500;

    QLabel* lblQrCode;
    QLabel* lblValor;
    QLabel* lblRecebedor;
    QLineEdit* edtCopiaECola;
    QPushButton* btnRecebido;

    // The QR code of `texto`, `lado` pixels at least, with its quiet zone.
    static QImage DesenhaQrCode(const QString& texto, int lado);

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;

private:
    void consulta();
    void encerra(const QString& situacao);

    CobrancaPix::Codigo codigo_;
    BancoPix* banco_;
    QTimer* relogio_ = nullptr;
    bool consultando_ = false;
};
