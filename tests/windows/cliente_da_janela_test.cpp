// The customer's side (pole display, customer's screen) following the sale window's keys.
#include "support/arquivos_teste.h"
#include "support/dialogos_roteirizados.h"
#include "venda_no_teclado.h"
#include "windows/desc_especial.h"
#include "windows/pdv_lumira_p.h"
#include "windows/tela_cliente.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

// The pole display follows the sale from the window's keys: each item, a cancelled one, the end.
TEST_F(TfrmPdvLumiraPTest, ThePoleDisplayFollowsTheSale) {
    const QString visor = pasta.filePath("visor.bin");
    janela.IniciaVisor({"FILE:" + visor, {}, 20, 2, 2000});
    auto mostrado = [&](const QByteArray& fim) {
        return EsperaFimDoArquivo(visor, fim).endsWith(fim);
    };
    auto linhas = [](const char* l1, const char* l2) {
        return QByteArray("\x0c\x1f\x24\x01\x01") + l1 + QByteArray("\x1f\x24\x01\x02") + l2;
    };
    EXPECT_TRUE(mostrado(linhas("", "CAIXA LIVRE")));
    QTest::keyClicks(janela.Edit1, "3*1");
    QTest::keyClick(janela.Edit1, Qt::Key_Return);
    EXPECT_TRUE(mostrado(linhas("ARROZ", "3 x 27,90      83,70")));
    dialogos.RespondeSim();
    tecla(Qt::Key_F7);
    EXPECT_TRUE(mostrado(linhas("CANCELADO", "ARROZ")))
        << dialogos.Mensagens().join('|').toStdString();
    dialogos.RespondeSim();
    tecla(Qt::Key_F2);
    EXPECT_TRUE(mostrado(linhas("", "CAIXA LIVRE")));
    // Leaving the register: the display says it is closed before its thread ends.
    janela.DespedeDoCliente();
    EXPECT_TRUE(LeArquivo(visor).endsWith(linhas("", "CAIXA FECHADO")));
}

// What the customer's side was told, as the pole display's lines ("TOTAL/26,97"), in order.
struct MomentosDoCliente : VistaDoCliente {
    QStringList linhas;
    MomentoDaVenda ultimo;
    void Mostra(const MomentoDaVenda& m) override {
        ultimo = m;
        linhas << VisorCliente::Linhas(m, 20).join('/').simplified();
    }
};

// A discount of 10% on 26,97 paid with 30,00: the customer's "OBRIGADO" says what was paid for,
// 24,27, with the change of 5,73.
TEST_F(PagamentoNoTeclado, TheThanksShowWhatWasPaidForAfterTheDiscount) {
    TfrmTelaCliente tela("1");
    tela.SegundosObrigado = 60;
    janela.Cliente().Adiciona(&tela);
    f9([&](TfrmDescEspecial* p) {
        digitaNo(p, "10");             // % DESCONTO
        for (int i = 0; i < 5; ++i) {  // ... -> DINHEIRO
            teclaNo(p, Qt::Key_Return);
        }
        digitaNo(p, "30");
        teclaNo(p, Qt::Key_Return);
        dialogos.RespondeSim();
        teclaNo(p, Qt::Key_F9);
    });
    janela.Cliente().Retira(&tela);
    ASSERT_EQ(banco.Valor("select concat_ws('|', Estatistica, VlTroco) from pedido"), "S|5.73")
        << dialogos.Mensagens().join('|').toStdString();
    EXPECT_EQ(tela.Paginas->currentWidget(), tela.lblObrigado->parentWidget());
    EXPECT_EQ(tela.lblObrigadoTotal->text(), "TOTAL  24,27");
    EXPECT_EQ(tela.lblObrigadoTroco->text(), "TROCO  5,73");
}

// The payment's amounts reach the customer once entered, never a total of each key pressed; Esc
// leaves them the sale's total, no change shown for a sale not paid.
TEST_F(PagamentoNoTeclado, TheCustomerSeesThePaymentAsEnteredAndTheTotalAfterEsc) {
    MomentosDoCliente cliente;
    janela.Cliente().Adiciona(&cliente);
    QStringList aoDigitar, aoEntrar;
    f9([&](TfrmDescEspecial* p) {
        cliente.linhas.clear();
        digitaNo(p, "10");  // % DESCONTO: 1% then 10% as typed
        aoDigitar = cliente.linhas;
        teclaNo(p, Qt::Key_Return);
        for (int i = 0; i < 4; ++i) {  // ... -> DINHEIRO
            teclaNo(p, Qt::Key_Return);
        }
        digitaNo(p, "30");
        teclaNo(p, Qt::Key_Return);
        aoEntrar = cliente.linhas;
        teclaNo(p, Qt::Key_Escape);
    });
    janela.Cliente().Retira(&cliente);
    EXPECT_EQ(aoDigitar, QStringList()) << "nothing while typing";
    EXPECT_TRUE(aoEntrar.contains("TOTAL/ 24,27")) << aoEntrar.join('|').toStdString();
    EXPECT_TRUE(aoEntrar.contains("TROCO/ 5,73")) << aoEntrar.join('|').toStdString();
    EXPECT_FALSE(aoEntrar.contains("TOTAL/ 26,70")) << "the 1% typed on the way to 10%";
    EXPECT_EQ(cliente.linhas.value(cliente.linhas.size() - 1), "TOTAL/ 26,97")
        << cliente.linhas.join('|').toStdString();
    EXPECT_TRUE(janela.caixa().Estado.CupomAberto);
}

// A sale paid with F6 and then cancelled: both customer displays are free before "Venda
// cancelada com sucesso" is read, and never thank for it.
TEST_F(PagamentoNoTeclado, ACancelledSaleIsGoneFromTheCustomersSideBeforeItsMessage) {
    MomentosDoCliente cliente;
    janela.Cliente().Adiciona(&cliente);
    QTimer::singleShot(0, [this] {
        auto* p = qobject_cast<TfrmDescEspecial*>(QApplication::activeModalWidget());
        ASSERT_NE(p, nullptr);
        ativa(p);
        for (int i = 0; i < 5; ++i) {
            teclaNo(p, Qt::Key_Return);
        }
        digitaNo(p, "30");
        dialogos.RespondeSim();
        teclaNo(p, Qt::Key_F9);
        if (p->isVisible()) {
            p->reject();
        }
    });
    tecla(Qt::Key_F6);
    ASSERT_EQ(banco.Valor("select vlliq from contasreceber"), "26,97");
    QString naMensagem;
    dialogos.AoExibir = [&](const DialogosRoteirizados::Exibido& e) {
        if (e.texto == "Venda cancelada com sucesso") {
            naMensagem = cliente.linhas.value(cliente.linhas.size() - 1);
        }
    };
    dialogos.RespondeSim();
    tecla(Qt::Key_F2);
    dialogos.AoExibir = nullptr;
    janela.Cliente().Retira(&cliente);
    EXPECT_EQ(naMensagem, "/CAIXA LIVRE") << cliente.linhas.join('|').toStdString();
    EXPECT_EQ(cliente.ultimo.tipo, MomentoDaVenda::Tipo::Livre)
        << cliente.linhas.join('|').toStdString();
}

}  // namespace
