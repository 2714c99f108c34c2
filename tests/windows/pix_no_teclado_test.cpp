// PIX in the payment window: the shop's static code and a charge of the shop's bank.
#include "pix/banco_pix.h"
#include "pix/br_code.h"
#include "support/banco_pix_falso.h"
#include "support/le_qr_code.h"
#include "venda_no_teclado.h"
#include "windows/desc_especial.h"
#include "windows/pix.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Enter on "PIX" with the amount shows its code; "PIX RECEBIDO" confirms it, the finishing keeps
// the charge with its transaction id, and the receipt prints it under the PIX amount.
TEST_F(PagamentoNoTeclado, APixAmountShowsItsCodeAndTheChargeIsKept) {
    banco.ExecutaScript(
        "insert into cadmoeda (codmoeda, moeda, tipo) values (4, 'PIX', 'PX');\n"
        "insert into pixrecebedor (codfilial, chave, nome, cidade) values (1, '+5511987654321', "
        "'Mercado São João', 'São Paulo');\n");
    const QString numped = janela.Estado().NumPedAtual;
    QString lido, copiaECola, titulo, focoDepois;
    QSize lado;
    MomentoDaVenda noCliente;  // what the customer's side was told while the code was shown
    struct Espiao : VistaDoCliente {
        MomentoDaVenda* ultimo;
        void Mostra(const MomentoDaVenda& m) override {
            if (m.tipo == MomentoDaVenda::Tipo::Pix) {
                *ultimo = m;
            }
        }
    } espiao;
    espiao.ultimo = &noCliente;
    janela.Cliente().Adiciona(&espiao);
    f9([&](TfrmDescEspecial* p) {
        p->edtPIX->setFocus();
        QTest::qWait(10);
        digitaNo(p, "26,97");
        QTimer::singleShot(0, [&] {
            auto* pix = qobject_cast<TfrmPix*>(QApplication::activeModalWidget());
            ASSERT_NE(pix, nullptr);
            titulo = pix->windowTitle();
            lado = pix->lblQrCode->pixmap().size();
            lido = LeQrCode(pix->lblQrCode->pixmap());
            copiaECola = pix->edtCopiaECola->text();
            EXPECT_EQ(pix->lblValor->text(), "R$ 26,97");
            EXPECT_EQ(pix->lblRecebedor->text(), "Mercado Sao Joao");
            QTest::keyClick(pix->btnRecebido, Qt::Key_Return);  // "PIX RECEBIDO"
        });
        teclaNo(p, Qt::Key_Return);
        focoDepois = p->focusWidget()->objectName();
        dialogos.RespondeSim();
        teclaNo(p, Qt::Key_Return);  // paid in full: Enter finishes
    });
    EXPECT_EQ(focoDepois, "btnFinalizar") << "after the PIX, the next action is to finish";
    EXPECT_EQ(titulo, "PIX");
    EXPECT_GE(lado.width(), 300);
    EXPECT_GE(lado.height(), 300);
    EXPECT_EQ(lido, copiaECola);
    const QString txid = "F1C1P" + numped;
    EXPECT_TRUE(copiaECola.contains("540526.97")) << copiaECola.toStdString();
    EXPECT_TRUE(
        copiaECola.contains(QString("05%1%2").arg(txid.size(), 2, 10, QChar('0')).arg(txid)))
        << copiaECola.toStdString();
    EXPECT_EQ(banco.Valor("select concat_ws('|', numped, txid, tipo, valor, situacao) from "
                          "pixcobranca"),
              numped + "|" + txid + "|E|26.97|RECEBIDO");
    EXPECT_TRUE(impresso().contains("TXID: " + txid.toUtf8())) << impresso().toStdString();
    janela.Cliente().Retira(&espiao);
    EXPECT_EQ(noCliente.pix, copiaECola) << "the same code on the customer's side";
    EXPECT_EQ(noCliente.valor.ParaTexto(), "26,97");
    EXPECT_EQ(VisorCliente::Linhas(noCliente, 20),
              (QStringList{"PIX", QString(15, ' ') + "26,97"}));
}

// Esc in the "PIX" window gives the PIX up: the amount is cleared and the field keeps the focus.
TEST_F(PagamentoNoTeclado, EscInThePixWindowClearsTheAmount) {
    banco.ExecutaScript(
        "insert into pixrecebedor (codfilial, chave, nome, cidade) values (1, "
        "'12345678901', 'LOJA', 'CIDADE');\n");
    QString depois;
    bool focado = false;
    f9([&](TfrmDescEspecial* p) {
        p->edtPIX->setFocus();
        QTest::qWait(10);
        digitaNo(p, "10");
        QTimer::singleShot(0, [] {
            auto* pix = qobject_cast<TfrmPix*>(QApplication::activeModalWidget());
            ASSERT_NE(pix, nullptr);
            QTest::keyClick(pix->btnRecebido, Qt::Key_Escape);
        });
        teclaNo(p, Qt::Key_Return);
        depois = p->edtPIX->text();
        focado = p->focusWidget() == p->edtPIX;
    });
    EXPECT_TRUE(depois.isEmpty() || depois == "0,00") << depois.toStdString();
    EXPECT_TRUE(focado);
    EXPECT_EQ(banco.Valor("select count(*) from pixcobranca"), "0");
}

// A PIX charge through the shop's bank (a fake one over mutual TLS): its code is shown while the
// bank is asked, and the window closes by itself once the bank confirms the payment; Esc cancels
// the charge at the bank; a bank that hangs is said and the shop's own code may be used instead.
class PixDoBanco : public PagamentoNoTeclado {
protected:
    void SetUp() override {
        PagamentoNoTeclado::SetUp();
        ASSERT_TRUE(CriaCertificados(pasta.path()));
        bancoPix = std::make_unique<BancoFalso>(pasta.path());
        bancoPix->Responde = [this](const PedidoAoBanco& p) { return responde(p); };
        janela.caixa().BancoDoPix = std::make_shared<BancoPix>(
            BancoPix::Configuracao{bancoPix->Url() + "/v2", bancoPix->Url() + "/token", "id",
                                   "segredo", pasta.filePath("loja.pem"),
                                   pasta.filePath("loja.key"), pasta.filePath("banco.pem"), 1});
        banco.ExecutaScript(
            "insert into cadmoeda (codmoeda, moeda, tipo) values (4, 'PIX', 'PX');\n"
            "insert into pixrecebedor (codfilial, chave, nome, cidade) values (1, '12345678901', "
            "'LOJA', 'CIDADE');\n");
    }
    RespostaDoBanco responde(const PedidoAoBanco& p) {
        if (p.caminho == "/token") {
            return {200, R"({"access_token":"t","expires_in":3600})"};
        }
        const QString txid = QString::fromUtf8(p.caminho.mid(p.caminho.lastIndexOf('/') + 1));
        QJsonObject cob{{"txid", txid},
                        {"status", p.metodo == "GET" && ++consultas >= 2 ? aoFim : "ATIVA"},
                        {"chave", "12345678901"},
                        {"valor", QJsonObject{{"original", "26.97"}}},
                        {"pixCopiaECola",
                         BrCode::Estatico({"12345678901", "LOJA", "CIDADE", "***", {}, 2697})}};
        if (cob["status"] == "CONCLUIDA") {
            cob["pix"] = QJsonArray{QJsonObject{{"endToEndId", "E00000000202612131800abcdef12345"},
                                                {"valor", "26.97"},
                                                {"horario", "2026-12-13T18:00:00Z"}}};
        }
        return {200, QJsonDocument(cob).toJson(QJsonDocument::Compact), !trava};
    }
    // F9, 26,97 in "PIX" and Enter; `naJanela` runs in the "PIX" window.
    void pagaComPix(const std::function<void(TfrmPix*)>& naJanela, bool finaliza) {
        f9([&](TfrmDescEspecial* p) {
            p->edtPIX->setFocus();
            QTest::qWait(10);
            digitaNo(p, "26,97");
            // The window opens once the bank has answered (its calls run an event loop of
            // their own): it is looked for until it is there, and closed if the test leaves it.
            auto* procura = new QTimer(p);
            int voltas = 0;
            QObject::connect(procura, &QTimer::timeout, [&, procura] {
                auto* pix = qobject_cast<TfrmPix*>(QApplication::activeModalWidget());
                if (!pix && ++voltas < 500) {
                    return;
                }
                procura->stop();
                ASSERT_NE(pix, nullptr) << "the PIX window did not open";
                naJanela(pix);
            });
            procura->start(20);
            teclaNo(p, Qt::Key_Return);
            procura->stop();
            if (finaliza) {
                dialogos.RespondeSim();
                teclaNo(p, Qt::Key_F9);
            }
        });
    }
    QTemporaryDir pasta;
    std::unique_ptr<BancoFalso> bancoPix;
    int consultas = 0;
    bool trava = false;
    QString aoFim = "CONCLUIDA";  // what the bank says of the charge at the second question
};

TEST_F(PixDoBanco, TheWindowClosesByItselfOnceTheBankConfirms) {
    QString situacao;
    bool botaoVisivel = true;
    pagaComPix(
        [&](TfrmPix* pix) {
            situacao = pix->lblSituacao->text();
            botaoVisivel = pix->btnRecebido->isVisible();
            QTest::keyClick(pix->btnRecebido, Qt::Key_Return);  // the cashier cannot confirm it
        },
        true);
    EXPECT_EQ(situacao, "AGUARDANDO PAGAMENTO");
    EXPECT_FALSE(botaoVisivel);
    EXPECT_EQ(consultas, 2);
    EXPECT_EQ(banco.Valor("select concat_ws('|', tipo, valor, situacao, e2eid, length(txid)) "
                          "from pixcobranca"),
              "D|26.97|CONCLUIDA|E00000000202612131800abcdef12345|32");
    EXPECT_TRUE(impresso().contains("E2E: E00000000202612131800abcdef12345"));
}

// A charge the bank ended without a payment (expired) is said; the cashier leaves with Esc and the
// PIX amount is cleared.
TEST_F(PixDoBanco, AnExpiredChargeIsSaid) {
    aoFim = "REMOVIDA_PELO_PSP";
    QString situacao;
    pagaComPix(
        [&](TfrmPix* pix) {
            QTest::qWait(3 * TfrmPix::kConsultaMs + 500);
            situacao = pix->lblSituacao->text();
            QTest::keyClick(pix->btnRecebido, Qt::Key_Escape);
        },
        false);
    EXPECT_TRUE(situacao.startsWith("COBRANÇA EXPIRADA")) << situacao.toStdString();
    EXPECT_EQ(banco.Valor("select count(*) from pixcobranca"), "0");
}

TEST_F(PixDoBanco, EscCancelsTheChargeAtTheBank) {
    pagaComPix([](TfrmPix* pix) { QTest::keyClick(pix->btnRecebido, Qt::Key_Escape); }, false);
    ASSERT_FALSE(bancoPix->Pedidos.isEmpty());
    EXPECT_EQ(bancoPix->Pedidos.last().metodo, "PATCH");
    EXPECT_TRUE(bancoPix->Pedidos.last().corpo.contains("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
    EXPECT_EQ(banco.Valor("select count(*) from pixcobranca"), "0");
}

TEST_F(PixDoBanco, ABankThatHangsIsSaidAndTheShopsCodeMayBeUsed) {
    trava = true;
    bool estatico = false;
    dialogos.RespondeSim();  // "Mostrar o código PIX da loja?"
    pagaComPix(
        [&](TfrmPix* pix) {
            estatico = pix->btnRecebido->isVisible();
            QTest::keyClick(pix->btnRecebido, Qt::Key_Return);
        },
        true);
    EXPECT_TRUE(estatico);
    ASSERT_FALSE(dialogos.Exibidos().isEmpty());
    EXPECT_TRUE(
        dialogos.Exibidos().first().texto.startsWith("O banco não respondeu em 1 segundos."))
        << dialogos.Exibidos().first().texto.toStdString();
    EXPECT_EQ(banco.Valor("select concat_ws('|', tipo, situacao) from pixcobranca"), "E|RECEBIDO");
}

}  // namespace
