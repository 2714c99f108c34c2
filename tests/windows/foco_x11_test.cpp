// Under a bare X server (no window manager), as in the minimal session of a till: the keys the
// cashier types after a window closes must reach the window under it. The keys are real X
// events (xdotool), which go wherever the X server's keyboard focus is.
#include "servidor/conexao.h"
#include "support/dialogos_roteirizados.h"
#include "windows/dialogos_qt.h"
#include "windows/foco_de_volta.h"
#include "windows/modelo.h"
#include "windows/tela_cliente.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

class FocoX11 : public testing::Test {
protected:
    static void SetUpTestSuite() { FocoDeVolta::Instala(*qApp); }

    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under an X server";
        auto* layout = new QVBoxLayout(&principal);
        campo = new QLineEdit(&principal);
        layout->addWidget(campo);
        principal.resize(400, 200);
        principal.show();
        principal.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
        campo->setFocus();
    }

    // Shows `dialogo` modal over the main window and closes it once it has the keyboard.
    static void abreEFecha(QDialog& dialogo) {
        QTimer::singleShot(0, &dialogo, [&dialogo] {
            dialogo.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialogo));
            dialogo.accept();
        });
        dialogo.exec();
    }

    // The X window that has the server's keyboard focus.
    static WId focoDoServidor() {
        QProcess xdotool;
        xdotool.start("xdotool", {"getwindowfocus"});
        xdotool.waitForFinished();
        return xdotool.readAllStandardOutput().trimmed().toULongLong();
    }

    // Once the X server gives the keyboard to the window of `alvo` (the register's event loop
    // running meanwhile, as it does at the till), types through the server and waits for the
    // text to arrive in `alvo`.
    static bool chega(QLineEdit* alvo, const QString& texto) {
        alvo->clear();
        QDeadlineTimer prazo(3000);
        while (!prazo.hasExpired() && focoDoServidor() != alvo->window()->winId()) {
            QTest::qWait(20);
        }
        EXPECT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", texto}), 0);
        while (!prazo.hasExpired() && alvo->text() != texto) {
            QTest::qWait(20);
        }
        return alvo->text() == texto;
    }

    QWidget principal;
    QLineEdit* campo = nullptr;
    Conexao conexao;
    DialogosRoteirizados roteiro;
};

TEST_F(FocoX11, TheKeyboardComesBackAfterAWindowOfTheRegisterCloses) {
    TfrmModelo janela(conexao, roteiro, &principal);
    abreEFecha(janela);
    EXPECT_TRUE(chega(campo, "123"));
}

TEST_F(FocoX11, TheKeyboardComesBackAfterAMessageAndGoesToTheWindowStillOpen) {
    QTimer::singleShot(0, [] {
        QDialog* caixa = nullptr;
        QDeadlineTimer prazo(3000);
        while (!caixa && !prazo.hasExpired()) {
            caixa = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QTest::qWait(10);
        }
        ASSERT_TRUE(caixa);
        caixa->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(caixa));
        caixa->accept();
    });
    DialogosQt(&principal).Mensagem("Atenção", "Produto não encontrado", Icone::Informacao);
    EXPECT_TRUE(chega(campo, "7891"));

    // A message over a window over the main one: the keys go to the window still open.
    TfrmModelo janela(conexao, roteiro, &principal);
    auto* layout = new QVBoxLayout(janela.Panel2);
    auto* campoDaJanela = new QLineEdit(janela.Panel2);
    layout->addWidget(campoDaJanela);
    QString chegou;
    QTimer::singleShot(0, &janela, [&] {
        janela.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&janela));
        campoDaJanela->setFocus();
        QDialog sobre(&janela);
        abreEFecha(sobre);
        EXPECT_TRUE(chega(campoDaJanela, "45"));
        janela.accept();
    });
    janela.exec();
    EXPECT_TRUE(chega(campo, "6"));
}

// The customer's screen opening (here on the only screen) never takes the keyboard from the sale
// window: the cashier's keys still reach the code field.
TEST_F(FocoX11, TheCustomersScreenNeverTakesTheKeyboard) {
    TfrmTelaCliente cliente("1");
    ASSERT_TRUE(cliente.isVisible());
    LadoDoCliente lado;
    lado.Adiciona(&cliente);
    lado.Item("ARROZ", "1", Dinheiro::DeTexto("27,90"), Dinheiro::DeTexto("27,90"),
              Dinheiro::DeTexto("27,90"));
    QTest::qWait(200);
    EXPECT_TRUE(chega(campo, "789"));
    lado.Retira(&cliente);
}

}  // namespace
