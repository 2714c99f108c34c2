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
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

Dinheiro R(const char* texto) {
    return Dinheiro::DeTexto(QString::fromUtf8(texto));
}

TEST(TelaCliente, ASaleAsTheCustomerSeesIt) {
    ASSERT_EQ(QGuiApplication::screens().size(), 3) << "run with the screens' settings";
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
    lado.Item("BANANA PRATA KG", "0,2698224852071", R("16,90"), R("4,56"), R("49,44"));
    QTableWidget* grade = tela.grdItens;
    ASSERT_EQ(grade->rowCount(), 3);
    auto linha = [grade](int r) {
        QStringList l;
        for (int c = 0; c < grade->columnCount(); ++c) {
            l << grade->item(r, c)->text();
        }
        return l.join(" | ").toStdString();
    };
    EXPECT_EQ(linha(1), "2 | FEIJÃO CARIOCA 1KG | 8,49 | 16,98");
    EXPECT_EQ(linha(2), "0,27 | BANANA PRATA KG | 16,90 | 4,56") << "a weight as on paper";
    EXPECT_EQ(grade->item(2, 3)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(grade->item(2, 2)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(grade->currentRow(), 2) << "the last item highlighted";
    EXPECT_TRUE(grade->item(2, 1)->isSelected());
    EXPECT_EQ(tela.lblTotal->text(), "TOTAL  49,44");
    EXPECT_GE(tela.lblTotal->font().pixelSize(), 480 / 8) << "the total readable from afar";
    lado.Cancelado("FEIJÃO CARIOCA 1KG", R("32,46"));
    EXPECT_TRUE(grade->item(1, 3)->font().strikeOut());
    EXPECT_FALSE(grade->item(0, 3)->font().strikeOut());
    EXPECT_EQ(tela.lblTotal->text(), "TOTAL  32,46");

    const QString codigo =
        "00020126360014br.gov.bcb.pix0114+55119876543215204000053039865405"
        "27.905802BR5916MERCADO SAO JOAO6009SAO PAULO62070503***6304ABCD";
    lado.Pix(codigo, R("27,90"), "MERCADO SAO JOAO");
    const QPixmap qr = tela.lblQrCode->pixmap();
    EXPECT_GE(qr.height(), 480 / 2) << "as large as the screen allows";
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

// Every page fits the screen it is on: a common 800 x 480 customer display and a 1920 x 1080
// one. Each label shown is inside the window, tall enough for its text, and the window is the
// screen (a page asking for more would make it taller than the screen and cut its bottom off).
TEST(TelaCliente, EveryPageFitsItsScreen) {
    for (const char* nome : {"CLIENTE", "GRANDE"}) {
        SCOPED_TRACE(nome);
        TfrmTelaCliente tela(nome);
        ASSERT_NE(tela.Tela(), nullptr);
        const QRect telaToda = tela.Tela()->geometry();
        LadoDoCliente lado;
        lado.Adiciona(&tela);
        tela.SegundosObrigado = 60;
        auto confere = [&](const char* momento) {
            SCOPED_TRACE(momento);
            QApplication::processEvents();
            EXPECT_EQ(tela.geometry(), telaToda);
            QWidget* pagina = tela.Paginas->currentWidget();
            for (QLabel* l : pagina->findChildren<QLabel*>()) {
                if (!l->isVisibleTo(&tela) || (l->text().isEmpty() && l->pixmap().isNull())) {
                    continue;
                }
                const QRect naJanela(l->mapTo(&tela, QPoint(0, 0)), l->size());
                EXPECT_TRUE(tela.rect().contains(naJanela))
                    << l->objectName().toStdString() << " at " << naJanela.y() << "+"
                    << naJanela.height();
                if (!l->text().isEmpty()) {
                    EXPECT_GE(l->height(), l->fontMetrics().height())
                        << l->objectName().toStdString() << " cut";
                }
            }
        };
        lado.Livre("MERCADO SÃO JOÃO");
        confere("free");
        for (int i = 0; i < 30; ++i) {
            lado.Item("ARROZ TIPO 1 5KG", "1", R("27,90"), R("27,90"), R("27,90") * (i + 1));
        }
        confere("sale");
        // The newest items in view, each row whole: none cut under the column header.
        const QTableWidget* grade = tela.grdItens;
        int vistas = 0;
        for (int r = 0; r < grade->rowCount(); ++r) {
            if (grade->isRowHidden(r)) {
                continue;
            }
            ++vistas;
            const int y = grade->rowViewportPosition(r);
            EXPECT_GE(y, 0) << "row " << r << " cut at the top";
            EXPECT_LE(y + grade->rowHeight(r), grade->viewport()->height()) << "row " << r;
        }
        EXPECT_GE(vistas, 5);
        EXPECT_FALSE(grade->isRowHidden(grade->rowCount() - 1)) << "the last item in view";
        lado.Pagamento(R("837"), R("0"), R("900"), R("63"));
        confere("payment");
        lado.Pix(
            "00020126360014br.gov.bcb.pix0114+55119876543215204000053039865405837.005802BR"
            "5916MERCADO SAO JOAO6009SAO PAULO62070503***6304ABCD",
            R("837"), "MERCADO SÃO JOÃO");
        confere("PIX");
        lado.Obrigado(R("12,90"), R("7,10"));
        confere("thanks");
        EXPECT_EQ(tela.lblObrigadoTroco->text(), "TROCO  7,10");
        lado.Retira(&tela);
    }
}

// Leaving the sale window ends the program, the customer's screen open or not.
TEST(TelaCliente, NeverKeepsTheProgramRunning) {
    TfrmTelaCliente tela("CLIENTE");
    ASSERT_TRUE(tela.isVisible());
    QWidget venda;
    venda.show();
    bool forcado = false;
    QTimer::singleShot(0, &venda, [&] { venda.close(); });
    QTimer guarda;
    guarda.setSingleShot(true);
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        forcado = true;
        QApplication::quit();
    });
    guarda.start(10000);
    QApplication::exec();
    EXPECT_FALSE(forcado) << "the customer's screen kept the program running";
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
