// The screen facing the customer, under the headless platform with two screens (the register's
// and the customer's): where it opens, what it says at each moment of a sale, and the PIX QR code
// read back to its payload.
#include "windows/tela_cliente.h"
#include "cliente/lado_do_cliente.h"
#include "support/le_qr_code.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

Dinheiro R(const char* texto) {
    return Dinheiro::DeTexto(QString::fromUtf8(texto));
}

TEST(TelaCliente, ASaleAsTheCustomerSeesIt) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "run with the two screens' settings";
    TfrmTelaCliente tela("CLIENTE");
    ASSERT_NE(tela.Tela(), nullptr);
    EXPECT_EQ(tela.Tela()->name(), "CLIENTE");
    EXPECT_EQ(tela.geometry(), QRect(1280, 0, 800, 480));
    EXPECT_TRUE(tela.isVisible());
    EXPECT_EQ(TfrmTelaCliente::ProcuraTela("2"), tela.Tela());
    EXPECT_EQ(TfrmTelaCliente::ProcuraTela("OUTRA"), nullptr);

    LadoDoCliente lado;
    lado.Adiciona(&tela);
    lado.Livre("MERCADO SÃO JOÃO");
    EXPECT_EQ(tela.lblLoja->text(), "MERCADO SÃO JOÃO");
    EXPECT_EQ(tela.lblSituacao->text(), "CAIXA LIVRE");

    lado.Item("ARROZ TIPO 1 5KG", "1", R("27,90"), R("27,90"), R("27,90"));
    lado.Item("FEIJÃO CARIOCA 1KG", "2", R("8,49"), R("16,98"), R("44,88"));
    EXPECT_EQ(tela.lstItens->count(), 2);
    EXPECT_EQ(tela.lstItens->currentRow(), 1) << "the last item highlighted";
    EXPECT_EQ(tela.lblTotal->text(), "TOTAL  44,88");
    EXPECT_GE(tela.lblTotal->font().pixelSize(), 480 / 8) << "the total readable from afar";
    lado.Cancelado("FEIJÃO CARIOCA 1KG", R("27,90"));
    EXPECT_TRUE(tela.lstItens->item(1)->font().strikeOut());
    EXPECT_FALSE(tela.lstItens->item(0)->font().strikeOut());
    EXPECT_EQ(tela.lblTotal->text(), "TOTAL  27,90");

    const QString codigo =
        "00020126360014br.gov.bcb.pix0114+55119876543215204000053039865405"
        "27.905802BR5916MERCADO SAO JOAO6009SAO PAULO62070503***6304ABCD";
    lado.Pix(codigo, R("27,90"), "MERCADO SAO JOAO");
    const QPixmap qr = tela.lblQrCode->pixmap();
    EXPECT_GE(qr.width(), 400);
    EXPECT_GE(qr.height(), 400);
    EXPECT_EQ(LeQrCode(qr), codigo);
    EXPECT_EQ(tela.lblPixValor->text(), "PIX  27,90");

    tela.SegundosObrigado = 1;
    lado.Obrigado(R("27,90"), R("2,10"));
    EXPECT_EQ(tela.lblObrigado->text(), "OBRIGADO");
    EXPECT_EQ(tela.lblObrigadoTroco->text(), "TROCO  2,10");
    lado.Livre("MERCADO SÃO JOÃO");  // the register is free at once; the thanks stay a while
    EXPECT_EQ(tela.Paginas->currentWidget(), tela.lblObrigado->parentWidget());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return tela.Paginas->currentWidget() == tela.lblLoja->parentWidget(); }, 3000));

    lado.Retira(&tela);  // (that it never takes the keyboard is tested under an X server)
}

// The shop's pictures while the register is free: an unreadable file is skipped (and logged).
TEST(TelaCliente, TheShopsPicturesSkipAnUnreadableFile) {
    QTemporaryDir pasta;
    QFile ruim(pasta.filePath("a-ruim.png"));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    ruim.write("isto nao e uma imagem");
    ruim.close();
    QImage oferta(200, 100, QImage::Format_RGB32);
    oferta.fill(Qt::red);
    ASSERT_TRUE(oferta.save(pasta.filePath("b-oferta.png")));
    TfrmTelaCliente tela("CLIENTE", pasta.path());
    ASSERT_FALSE(tela.lblImagem->pixmap().isNull());
    EXPECT_EQ(tela.lblImagem->pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));
}

}  // namespace
