#pragma once

#include "cliente/lado_do_cliente.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QTableWidget;

// "PDV LUMIRA - CLIENTE": the screen facing the customer, frameless and full-screen on the screen
// the settings name, never taking the keyboard from the sale window. In large type: the shop's
// name and "CAIXA LIVRE" (with the shop's pictures one after another, when a folder of them is
// set); during a sale its items in columns (quantity, description, unit price, amount, the
// amounts aligned at the right), the last one highlighted and in view, a cancelled one struck
// out, and the "TOTAL"; the payment's total, discount, paid and "TROCO"; the PIX window's QR code
// with its amount and receiver; "OBRIGADO" with the total and the change for a few seconds, then
// idle. Every page fits the screen it is on (an 800 x 480 display as a 1920 x 1080 one). It follows
// the screen: unplugged, the window closes; plugged back, it returns. It never keeps the
// register running: leaving the sale window ends the program.
class TfrmTelaCliente : public QWidget, public VistaDoCliente {
    Q_OBJECT
public:
    // `tela`: a screen's name or its number (1 the first); `imagens`: a folder of pictures.
    TfrmTelaCliente(const QString& tela, const QString& imagens = {});

    void Mostra(const MomentoDaVenda& momento) override;

    // The screen it is on now (none: hidden).
    QScreen* Tela() const { return tela_; }
    static QScreen* ProcuraTela(const QString& nome);

    QStackedWidget* Paginas;
    QLabel *lblLoja, *lblSituacao, *lblImagem;
    QTableWidget* grdItens;  // QTDE, DESCRIÇÃO, UNIT., VALOR
    QLabel *lblTotal, *lblPagamento, *lblTrocoPagamento;
    QLabel *lblQrCode, *lblPixValor, *lblPixRecebedor;
    QLabel *lblObrigado, *lblObrigadoTotal, *lblObrigadoTroco;
    // How long the thanks stay before the idle screen (5 s; tests shorten it).
    int SegundosObrigado = 5;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void posiciona();
    // The list shows the newest items that fit whole, never one cut at the top.
    void mostraUltimosItens();
    void mostraLivre(const MomentoDaVenda& m);
    void proximaImagem();
    void ajustaFontes();
    int ladoDoQrCode() const;

    QString nomeTela_;
    QScreen* tela_ = nullptr;
    QStringList imagens_;
    int imagemAtual_ = -1;
    QTimer rodizio_;
    QTimer fimObrigado_;
    MomentoDaVenda livre_;
    bool vendaNova_ = true;  // the next item starts a new list
};
