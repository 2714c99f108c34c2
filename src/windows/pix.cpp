/*
 * Shows a PIX charge to the customer as a QR code drawn with libqrencode from the charge's
 * payload, with the amount, the receiver and the copy-paste text. The cashier confirms a static
 * code with Enter or the "PIX RECEBIDO" button. With a bank, a timer asks CobrancaPix::Consulta
 * every kConsultaMs instead. A paid charge stores E2eId and PagoEm and closes the dialog; an
 * expired one stops the polling. Esc rejects the dialog and, for a bank charge not yet confirmed,
 * cancels it at the bank first.
 */
#include "pix.h"

#include "selling/caixa.h"
#include "valores/formato_numero.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <qrencode.h>

namespace {
constexpr int kLadoMinimo = 320;
constexpr int kZonaQuieta = 4;  // modules of white around the symbol, as readers expect
}  // namespace

QImage TfrmPix::DesenhaQrCode(const QString& texto, int lado) {
    const QByteArray dados = texto.toUtf8();
    QRcode* qr = QRcode_encodeData(static_cast<int>(dados.size()),
                                   reinterpret_cast<const unsigned char*>(dados.constData()), 0,
                                   QR_ECLEVEL_M);
    // An encoding failure, such as a payload too long for any QR version, gives an empty image, so
    // the label shows no code.
    if (!qr) {
        return {};
    }
    const int modulos = qr->width + 2 * kZonaQuieta;
    // Module size in pixels, rounded up so the image is at least `lado` wide. Example: a 25-module
    // symbol plus two 4-module quiet zones is 33 modules; with lado 320, (320+32)/33 = 10 pixels
    // each, giving a 330-pixel image. A tiny `lado` still gets 1 pixel.
    const int tamanho = std::max(1, (lado + modulos - 1) / modulos);
    QImage imagem(modulos * tamanho, modulos * tamanho, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    for (int y = 0; y < qr->width; ++y) {
        for (int x = 0; x < qr->width; ++x) {
            // libqrencode marks a dark module in the lowest bit of each byte; the other bits
            // describe the module and are ignored here.
            if (qr->data[y * qr->width + x] & 1) {
                pintor.fillRect((x + kZonaQuieta) * tamanho, (y + kZonaQuieta) * tamanho, tamanho,
                                tamanho, Qt::black);
            }
        }
    }
    // Freed only after drawing; the early return above has nothing to free.
    QRcode_free(qr);
    return imagem;
}

TfrmPix::TfrmPix(Caixa& caixa, const CobrancaPix::Codigo& codigo, BancoPix* banco, QWidget* pai)
    : TfrmModelo(caixa.conexao(), caixa.dialogos(), pai), codigo_(codigo), banco_(banco) {
    setWindowTitle("PIX");
    auto* topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(8, 2, 8, 2);
    TituloDoPainel(topo, "PIX");
    BotaoSair(topo);

    auto* corpo = new QVBoxLayout(Panel2);
    lblQrCode = new QLabel(Panel2);
    lblQrCode->setObjectName("lblQrCode");
    lblQrCode->setAlignment(Qt::AlignCenter);
    lblQrCode->setPixmap(QPixmap::fromImage(DesenhaQrCode(codigo.payload, kLadoMinimo)));
    lblValor = new QLabel("R$ " + FormatFloat("##,##0.00", codigo.valor.ParaDouble()), Panel2);
    lblValor->setObjectName("lblValor");
    lblValor->setAlignment(Qt::AlignCenter);
    QFont grande = lblValor->font();
    grande.setPointSize(20);
    grande.setBold(true);
    lblValor->setFont(grande);
    lblRecebedor = new QLabel(codigo.nome, Panel2);
    lblRecebedor->setObjectName("lblRecebedor");
    lblRecebedor->setAlignment(Qt::AlignCenter);
    auto* rotulo = new QLabel("Pix Copia e Cola (F2 copia)", Panel2);
    edtCopiaECola = new QLineEdit(codigo.payload, Panel2);
    edtCopiaECola->setObjectName("edtCopiaECola");
    edtCopiaECola->setReadOnly(true);
    lblSituacao = new QLabel(banco_ ? "AGUARDANDO PAGAMENTO" : QString(), Panel2);
    lblSituacao->setObjectName("lblSituacao");
    lblSituacao->setAlignment(Qt::AlignCenter);
    lblSituacao->setWordWrap(true);
    btnRecebido = new QPushButton("PIX RECEBIDO", Panel2);
    // The cashier's confirmation exists only for the static code; a bank charge is closed by the
    // bank's answer.
    btnRecebido->setVisible(!banco_);
    btnRecebido->setObjectName("btnRecebido");
    btnRecebido->setDefault(true);
    corpo->addWidget(lblQrCode, 1);
    corpo->addWidget(lblValor);
    corpo->addWidget(lblRecebedor);
    corpo->addWidget(rotulo);
    corpo->addWidget(edtCopiaECola);
    corpo->addWidget(lblSituacao);
    corpo->addWidget(btnRecebido);
    connect(btnRecebido, &QPushButton::clicked, this, &QDialog::accept);
    resize(440, 620);
    btnRecebido->setFocus();
    // Without a bank the timer stays null; encerra and the Esc cancel are reached only when banco_
    // is set.
    if (banco_) {
        relogio_ = new QTimer(this);
        connect(relogio_, &QTimer::timeout, this, &TfrmPix::consulta);
        relogio_->start(kConsultaMs);
    }
}

TfrmPix::~TfrmPix() = default;

// The bank asked again: paid (exactly the charge), still waiting, or over.
void TfrmPix::consulta() {
    // Skips a tick while a query is still running or while the dialog is hidden, so the bank is
    // never asked twice at once.
    if (consultando_ || !isVisible()) {
        return;
    }
    consultando_ = true;
    const CobrancaPix::Situacao s = CobrancaPix::Consulta(*banco_, codigo_);
    switch (s.estado) {
        case CobrancaPix::Situacao::Paga:
            E2eId = s.e2eid;
            PagoEm = s.pagoEm;
            encerra("PIX CONFIRMADO");
            // Leaves "PIX CONFIRMADO" on screen for 800 ms before the dialog is accepted.
            QTimer::singleShot(800, this, &QDialog::accept);
            break;
        case CobrancaPix::Situacao::Encerrada:
            // Polling stops, but the dialog stays open until Esc, so the sale goes back to
            // charging.
            encerra("COBRANÇA EXPIRADA: saia com Esc e cobre de novo");
            break;
        case CobrancaPix::Situacao::Aguardando:
            // A bank slow for a moment is said, and asked again at the next turn.
            lblSituacao->setText(s.aviso.isEmpty() ? QStringLiteral("AGUARDANDO PAGAMENTO")
                                                   : s.aviso);
            break;
    }
    consultando_ = false;
}

void TfrmPix::encerra(const QString& situacao) {
    relogio_->stop();
    lblSituacao->setText(situacao);
}

bool TfrmPix::FormKeyDown(QKeyEvent* tecla) {
    switch (tecla->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!banco_) {  // a charge of the bank is confirmed by the bank alone
                accept();
            }
            return true;
        case Qt::Key_Escape:
            // An empty E2eId means no payment was confirmed, so the charge is cancelled. After a
            // confirmed payment, Esc only rejects the dialog.
            if (banco_ && E2eId.isEmpty()) {
                relogio_->stop();
                CobrancaPix::Cancela(*banco_, codigo_);
            }
            reject();
            return true;
        case Qt::Key_F2:
            QApplication::clipboard()->setText(edtCopiaECola->text());
            return true;
        default:
            return TfrmModelo::FormKeyDown(tecla);
    }
}
