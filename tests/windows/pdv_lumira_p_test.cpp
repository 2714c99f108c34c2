#include "windows/pdv_lumira_p.h"
#include "data/atualizacao_esquema.h"
#include "data/conexao.h"
#include "pix/banco_pix.h"
#include "pix/br_code.h"
#include "support/arquivos_teste.h"
#include "support/banco_pix_falso.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/impressora_tcp_falsa.h"
#include "support/impressora_teste.h"
#include "support/le_qr_code.h"
#include "windows/clientes.h"
#include "windows/configuracao.h"
#include "windows/desc_especial.h"
#include "windows/grade_itens.h"
#include "windows/liberacao_preco2.h"
#include "windows/pix.h"
#include "windows/reimpressao.h"
#include "windows/rel_vendas.h"
#include "windows/tela_cliente.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class TfrmPdvLumiraPTest : public testing::Test {
protected:
    void SetUp() override {
        banco.ExecutaScript(
            "insert into cadparametos (codfilial, CodCliConsumidor) values (1, 1);\n"
            "insert into cadprod (codprod, descricao, und, punit) values (1, 'ARROZ', 'UN', "
            "27.9);\n");
        AtualizaEsquema(banco.conexao());  // as the start-up does
        janela.caixa().Sessao.NomeLogin = "CAIXA";
        janela.LerINI();  // as the start-up does
        janela.caixa().qryParametros.SQL =
            QStringList{"select * from cadparametos where codfilial=1"};
        janela.show();
        QApplication::setActiveWindow(&janela);
        (void)QTest::qWaitForWindowActive(&janela);  // offscreen windows may never become active
    }
    void tecla(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* alvo = QApplication::focusWidget();
        QTest::keyClick(alvo ? alvo : janela.Edit1, Qt::Key(k), m);
    }
    QAction* acao(const QString& titulo) {
        for (QAction* a : janela.MenuComandos->actions()) {
            if (a->text() == titulo) {
                return a;
            }
        }
        return nullptr;
    }
    // The receipts of the test's printer (a file of the test's own folder).
    QByteArray impresso() { return LeArquivo(pasta.filePath("cupom.bin")); }
    QTemporaryDir pasta;
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    TfrmPdvLumiraP janela{banco.conexao(), dialogos, nullptr,
                          IniComImpressoraEmArquivo(pasta.path())};
};

TEST_F(TfrmPdvLumiraPTest, FirstActivationClearsTheRegister) {
    EXPECT_EQ(janela.lblMensagem->text(), "CAIXA LIVRE");
    EXPECT_EQ(janela.lblUsuario->text(), "CAIXA");
    EXPECT_EQ(janela.EditNum15->text(), "1");
    EXPECT_FALSE(janela.Image1->isEnabled());
    EXPECT_TRUE(janela.Edit1->hasFocus());
}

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

// The command menu has a key of its own (F11, or the keyboard's Menu key).
TEST_F(TfrmPdvLumiraPTest, F11OpensTheCommandMenu) {
    for (const int k : {Qt::Key_F11, Qt::Key_Menu}) {
        tecla(k);
        EXPECT_TRUE(QTest::qWaitFor([&] { return janela.MenuComandos->isVisible(); }, 2000));
        janela.MenuComandos->hide();
    }
}

TEST_F(TfrmPdvLumiraPTest, AsteriskSetsTheQuantity) {
    const std::pair<const char*, const char*> casos[] = {
        {"0,5", "0,5"}, {"0,00001", "1"}, {"abc", "1"}, {"1.5", "1"}, {"12", "12"}};
    for (const auto& [digitado, quantidade] : casos) {
        QTest::keyClicks(janela.Edit1, digitado);
        QTest::keyClick(janela.Edit1, '*');
        EXPECT_EQ(janela.EditNum15->text(), quantidade) << digitado;
        EXPECT_EQ(janela.Edit1->text(), "") << digitado;
    }
}

TEST_F(TfrmPdvLumiraPTest, CodeFieldTakesUpperCaseAndWhatAScannerSends) {
    QTest::keyClicks(janela.Edit1, "abc1234567890123");
    EXPECT_EQ(janela.Edit1->text(), "ABC1234567890123");
}

TEST_F(TfrmPdvLumiraPTest, EscAsksAndRefusesWhileASaleIsOpen) {
    dialogos.RespondeNao();
    tecla(Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    ASSERT_EQ(dialogos.Exibidos().size(), 1);
    EXPECT_EQ(dialogos.Exibidos()[0].texto, "Deseja fechar o sistema?");
    EXPECT_EQ(dialogos.Exibidos()[0].titulo, "Atenção");

    acao("Abrir Cupom")->trigger();
    dialogos.Limpa();
    dialogos.RespondeSim();
    tecla(Qt::Key_Escape);
    EXPECT_TRUE(janela.isVisible());
    ASSERT_EQ(dialogos.Exibidos().size(), 2);
    EXPECT_EQ(dialogos.Exibidos()[1].texto, "Impossível Fechar - Existe um Cupom Aberto!");
    EXPECT_EQ(dialogos.Exibidos()[1].titulo, "Aviso do Sistema");

    janela.Estado().CupomAberto = false;
    dialogos.RespondeSim();
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.lblMensagem->text(), "OFF-LINE");
}

TEST_F(TfrmPdvLumiraPTest, ReprintIsRefusedDuringASale) {
    acao("Abrir Cupom")->trigger();
    tecla(Qt::Key_F10);
    ASSERT_EQ(dialogos.Exibidos().size(), 1);
    EXPECT_EQ(dialogos.Exibidos()[0].texto, "É necessário encerras a Venda atual");
    EXPECT_EQ(dialogos.Exibidos()[0].titulo, "Informação do Sistema");
    EXPECT_EQ(dialogos.Exibidos()[0].icone, Icone::Informacao);
}

TEST_F(TfrmPdvLumiraPTest, OperatorLabelIsRestoredByAnyKey) {
    janela.lblUsuario->setText("OUTRO");
    tecla(Qt::Key_F4);  // no command, but the label comes back
    EXPECT_EQ(janela.lblUsuario->text(), "CAIXA");
    janela.lblUsuario->setText("OUTRO");
    QTest::keyClick(janela.Edit1, 'a');
    EXPECT_EQ(janela.lblUsuario->text(), "CAIXA");
    tecla(Qt::Key_F12);
    EXPECT_TRUE(dialogos.Exibidos().isEmpty());
}

TEST_F(TfrmPdvLumiraPTest, OpeningFromTheMenuShowsTheNewSale) {
    acao("Abrir Cupom")->trigger();
    const QString numPed = banco.Valor("select max(numped) from pedido");
    EXPECT_EQ(janela.lblCOO->text(), numPed);
    EXPECT_EQ(janela.lblMensagem->text(), "VENDA");
    EXPECT_EQ(janela.lblProd->text(), "CAIXA LIVRE");
    EXPECT_EQ(janela.lblQtItens->text(), "Total de Itens: 00");
    EXPECT_TRUE(janela.Estado().CupomAberto);

    banco.ExecutaScript(
        QString("insert into pedidoitens (numped, codprod, qt, punit, vlliq) values "
                "(%1, 1, 2, 27.9, 55.8), (%1, 1, 1, 27.9, 27.9);\n")
            .arg(numPed));
    janela.caixa().Soma();
    janela.Espelha();
    EXPECT_EQ(janela.lblTotal->text(), "83,70");
    EXPECT_EQ(janela.lblQtItens->text(), "Total de Itens: 02");
    EXPECT_EQ(janela.DBCtrlGrid1->Atual(), 1);
    EXPECT_EQ(janela.DBCtrlGrid1->TextoPainel(0),
              QStringList({"001", "ARROZ", "2 X 27,90", "SUB-TOTAL: 55,80"}));
}

// At 1280 x 800 a long state of the connection is cut at its end: the count of sales waiting,
// which comes first, stays whole, and the whole text is the label's tip.
TEST_F(TfrmPdvLumiraPTest, TheConnectionLineKeepsTheCountOfSalesWaiting) {
    janela.resize(1280, 800);
    const QString estado =
        "12 venda(s) a enviar (3 recusada(s): veja VENDAS EM CONTINGÊNCIA) · cópia local de "
        "13/12 09:15";
    janela.caixa().Tela.lblConexao = estado;
    janela.Espelha();
    auto* linha = janela.findChild<QLabel*>("lblConexao");
    ASSERT_NE(linha, nullptr);
    EXPECT_TRUE(linha->text().startsWith("12 venda(s) a enviar")) << linha->text().toStdString();
    EXPECT_LE(linha->fontMetrics().horizontalAdvance(linha->text()), linha->width());
    EXPECT_EQ(linha->toolTip(), estado);
}

TEST_F(TfrmPdvLumiraPTest, DatabaseErrorOfACommandIsShownWithItsText) {
    banco.ExecutaScript("drop table pedido;\n");
    acao("Abrir Cupom")->trigger();
    ASSERT_EQ(dialogos.Mensagens().size(), 1);
    EXPECT_TRUE(dialogos.Mensagens()[0].contains("pedido"))
        << dialogos.Mensagens()[0].toStdString();
    EXPECT_FALSE(janela.Estado().CupomAberto);
    EXPECT_EQ(janela.lblMensagem->text(), "CAIXA LIVRE");
}

TEST_F(TfrmPdvLumiraPTest, F1ShowsTheCalculator) {
    QString titulo;
    QTimer::singleShot(0, [&titulo] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
            titulo = modal->windowTitle();
            QTest::keyClicks(modal, "2*3=");
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    tecla(Qt::Key_F1);
    EXPECT_EQ(titulo, "CALCULADORA");
}

TEST_F(TfrmPdvLumiraPTest, LayoutScalesWithTheWindow) {
    janela.resize(1920, 1080);
    QCoreApplication::processEvents();
    const double fator = std::min(1920 / 864.0, 1080 / 522.0);
    EXPECT_NEAR(janela.lblTotal->width(), 420 * fator, 2);
    EXPECT_NEAR(janela.lblTotal->font().pixelSize(), 64 * fator, 1);
    EXPECT_LE(janela.DBCtrlGrid1->geometry().right(), 1920);
}

}  // namespace

namespace {

// The cashier at the keyboard: scanner-style typing, Enter, function keys.
class VendaNoTeclado : public TfrmPdvLumiraPTest {
protected:
    void SetUp() override {
        TfrmPdvLumiraPTest::SetUp();
        banco.ExecutaScript(
            "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
            "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque, quota) values\n"
            " (123, 'FEIJAO 1KG', 'UN', 8.99, '7891234567895', 50, 50),\n"
            " (124, 'FEIJAO PRETO 1KG', 'UN', 9.49, '7890000001244', 50, 50);\n");
    }
    void digita(const QString& texto) {
        QTest::keyClicks(janela.Edit1, texto);
        QTest::keyClick(janela.Edit1, Qt::Key_Return);
    }
    QString itens() {
        return banco.Valor(
            "select group_concat(concat(codprod, 'x', qt) order by coditem) "
            "from pedidoitens");
    }
};

// A case's GTIN-14 (a further barcode of the product) and a typed price before a 13-digit barcode
// reach the register whole.
TEST_F(VendaNoTeclado, LongCodesAreTakenWhole) {
    banco.ExecutaScript(
        "insert into codbarras (codprod, codbarras) values (124, '17890000001241');\n");
    digita("17890000001241");
    digita("1,50=7891234567895");
    EXPECT_EQ(itens(), "124x1,123x1");
    EXPECT_EQ(banco.Valor("select concat(punit) from pedidoitens where codprod = 123"), "1.5");
    EXPECT_TRUE(dialogos.Exibidos().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
}

// A checkout scale (a simulated one, on TCP): a product sold by the kilo takes the weight the
// scale says, asked again while it is unstable; the customer's display shows it with its amount.
// A weight the scale cannot give is said, nothing is added and the code stays for another try; a
// typed quantity and a product sold by the unit never ask the scale; F4 shows the weight.
TEST_F(VendaNoTeclado, ProductsSoldByTheKiloTakeTheirWeightFromTheScale) {
    banco.ExecutaScript(
        "insert into cadprod (codprod, descricao, und, punit, qtestoque, quota) values (200, "
        "'BANANA PRATA', 'Kg', 16.90, 50, 50), (201, 'CARNE SEM PRECO', 'KG', 0, 50, 50);\n");
    const QByteArray enq("\x05");
    auto resposta = [](const char* campo) { return QByteArray("\x02") + campo + "\x03"; };
    ImpressoraTcpFalsa balanca;
    balanca.RespondeEmSequencia(enq, {resposta("IIIII"), resposta("01234")});
    const QString porta = QStringLiteral("TCP:127.0.0.1:%1").arg(balanca.Porta());
    janela.IniciaBalanca({porta, {}, {}, 1000});
    const QString visor = pasta.filePath("visor.bin");
    janela.IniciaVisor({"FILE:" + visor, {}, 20, 2, 2000});
    digita("200");
    EXPECT_EQ(itens(), "200x1.234");
    EXPECT_EQ(banco.Valor("select concat(vlliq) from pedidoitens"), "20.85");
    EXPECT_TRUE(dialogos.Exibidos().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
    const QByteArray noVisor = EsperaFimDoArquivo(visor, "20,85");
    EXPECT_TRUE(noVisor.endsWith("1,234 x 16,90  20,85")) << noVisor.toHex(' ').data();

    const std::pair<const char*, std::string> recusas[] = {
        {"SSSSS", "Balança: peso acima da capacidade"},
        {"NNNNN", "Balança: peso negativo (confira a tara)"},
        {"00000", "Balança: peso zero (coloque o produto na balança)"},
    };
    for (const auto& [campo, mensagem] : recusas) {
        balanca.RespondeEmSequencia(enq, {resposta(campo)});
        dialogos.Limpa();
        digita("200");
        EXPECT_EQ(dialogos.Mensagens().join('|').toStdString(), mensagem);
        EXPECT_EQ(itens(), "200x1.234") << "nothing added";
        EXPECT_EQ(janela.Edit1->text(), "200") << "the code stays for another try";
        janela.Edit1->clear();
    }

    // A weight read for an item then refused (no price) is that item's alone.
    balanca.RespondeEmSequencia(enq, {resposta("00750")});
    dialogos.Limpa();
    digita("201");
    EXPECT_EQ(dialogos.Mensagens().join('|').toStdString(), "Produto sem preço de venda");
    janela.Edit1->clear();

    balanca.LimpaRecebido();
    digita("0,5*200");
    digita("7891234567895");
    EXPECT_EQ(itens(), "200x1.234,200x0.5,123x1") << "the beans as one, not 0,75";
    EXPECT_TRUE(balanca.Recebido(50).isEmpty()) << "the scale was asked";

    balanca.RespondeEmSequencia(enq, {resposta("00750")});
    tecla(Qt::Key_F4);
    EXPECT_EQ(janela.caixa().Tela.lblConexao.toStdString(), "Balança: 0,750 kg");
    EXPECT_EQ(itens(), "200x1.234,200x0.5,123x1") << "F4 rings nothing up";

    // Garbage: said, nothing added, and the register goes on by typed quantity.
    balanca.RespondeEmSequencia(enq, {"lixo\x03"});
    dialogos.Limpa();
    digita("200");
    EXPECT_EQ(dialogos.Mensagens().join('|').toStdString(),
              "Balança: resposta inválida (" + porta.toStdString() + ")");
    janela.Edit1->clear();
    digita("1,1*200");
    EXPECT_EQ(itens(), "200x1.234,200x0.5,123x1,200x1.1");
}

TEST_F(VendaNoTeclado, RingsUpCancelsAndSearches) {
    digita("3*7891234567895");
    EXPECT_EQ(itens(), "123x3");
    EXPECT_EQ(janela.lblMensagem->text(), "VENDA");
    EXPECT_EQ(janela.lblTotal->text(), "26,97");
    EXPECT_EQ(janela.lblProd->text(), "FEIJAO 1KG");
    EXPECT_EQ(janela.EditNum15->text(), "1");
    EXPECT_TRUE(janela.Edit1->text().isEmpty());
    digita("12,50=123");
    digita("124");
    EXPECT_EQ(itens(), "123x3,123x1,124x1");
    EXPECT_EQ(janela.DBCtrlGrid1->TextoPainel(1),
              QStringList({"002", "FEIJAO 1KG", "1 X 12,50", "SUB-TOTAL: 12,50"}));

    tecla(Qt::Key_F7);
    EXPECT_EQ(itens(), "123x3,123x1");
    dialogos.RespondeEntrada("2");
    tecla(Qt::Key_F8);
    EXPECT_EQ(itens(), "123x3");
    EXPECT_EQ(janela.lblQtItens->text(), "Total de Itens: 01");

    // F5: the search window; the chosen product's barcode lands in the code field unsold.
    QTimer::singleShot(0, [] {
        auto* consulta = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(consulta, nullptr);
        auto* busca = consulta->findChild<QLineEdit*>("Edit1");
        QTest::keyClicks(busca, "PRETO");
        QTest::keyClick(busca, Qt::Key_Down);
        QTest::keyClick(consulta->findChild<QWidget*>("DBGrid1"), Qt::Key_Return);
        if (consulta->isVisible()) {
            ADD_FAILURE() << "the search window did not close";
            consulta->reject();
        }
    });
    tecla(Qt::Key_F5);
    EXPECT_EQ(janela.Edit1->text(), "7890000001244");
    EXPECT_EQ(itens(), "123x3");

    dialogos.RespondeSim();
    tecla(Qt::Key_F2);
    EXPECT_EQ(dialogos.Mensagens().last(), "Venda cancelada com sucesso");
    EXPECT_EQ(banco.Valor("select count(*) from pedido"), "0");
    EXPECT_EQ(banco.Valor("select qtestoque from cadprod where codprod=123"), "50");
    EXPECT_EQ(janela.lblMensagem->text(), "CAIXA LIVRE");
}

// Typing alone lists the rows once the typing pauses; Down then Enter choose the row shown.
TEST_F(VendaNoTeclado, TheSearchFollowsTheTyping) {
    QTimer::singleShot(0, [] {
        auto* consulta = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(consulta, nullptr);
        auto* grade = consulta->findChild<QTableView*>("DBGrid1");
        ASSERT_NE(grade, nullptr);
        EXPECT_EQ(grade->model()->rowCount(), 3);  // every product at once
        auto* busca = consulta->findChild<QLineEdit*>("Edit1");
        QTest::keyClicks(busca, "PRE");
        QTest::keyClicks(busca, "TO");
        EXPECT_TRUE(QTest::qWaitFor([grade] { return grade->model()->rowCount() == 1; }, 10000));
        EXPECT_EQ(grade->model()->index(0, 4).data().toString(), "FEIJAO PRETO 1KG");
        QTest::keyClick(busca, Qt::Key_Down);
        QTest::keyClick(grade, Qt::Key_Return);
        if (consulta->isVisible()) {
            ADD_FAILURE() << "Enter did not choose";
            QTest::keyClick(busca, Qt::Key_Escape);
        }
    });
    digita("");  // an empty entry opens the search and sells what it chose
    EXPECT_EQ(itens(), "124x1");
}

TEST_F(VendaNoTeclado, EscInTheSearchAddsNothing) {
    QTimer::singleShot(0, [] {
        auto* consulta = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(consulta, nullptr);
        QTest::keyClick(consulta->findChild<QLineEdit*>("Edit1"), Qt::Key_Escape);
        if (consulta->isVisible()) {
            ADD_FAILURE() << "Esc did not close the search window";
            consulta->reject();
        }
    });
    digita("");  // an empty entry opens the search
    EXPECT_EQ(itens(), "");
    EXPECT_FALSE(janela.Estado().CupomAberto);
    EXPECT_TRUE(dialogos.Exibidos().isEmpty());
}

}  // namespace

namespace {

// The payment window at the keyboard, opened by F9 on a sale of 26,97.
class PagamentoNoTeclado : public VendaNoTeclado {
protected:
    void SetUp() override {
        VendaNoTeclado::SetUp();
        banco.ExecutaScript(
            "insert into cadparametros (versao, RecebeCaixa) values ('1', 'S');\n"
            "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D'), (2, "
            "'CARTAO', 'CC');\n");
        janela.caixa().Sessao = {"CAIXA", "1", "1", "1"};
        digita("3*7891234567895");
    }
    // Runs `noPagamento` inside the payment window that F9 opens.
    void f9(std::function<void(TfrmDescEspecial*)> noPagamento) {
        QTimer::singleShot(0, [noPagamento] {
            auto* janelaPagamento =
                qobject_cast<TfrmDescEspecial*>(QApplication::activeModalWidget());
            ASSERT_NE(janelaPagamento, nullptr);
            ativa(janelaPagamento);
            noPagamento(janelaPagamento);
            if (janelaPagamento->isVisible()) {
                janelaPagamento->reject();
            }
        });
        tecla(Qt::Key_F9);
    }
    static void ativa(QWidget* janelaModal) {
        QApplication::setActiveWindow(janelaModal);
        EXPECT_TRUE(QTest::qWaitForWindowActive(janelaModal));
    }
    // Keys go to the focused field of the window (the offscreen platform activates no window).
    static void teclaNo(QWidget* janelaModal, int k) {
        QWidget* focado = janelaModal->focusWidget();
        QTest::keyClick(focado ? focado : janelaModal, Qt::Key(k));
    }
    static void digitaNo(QWidget* janelaModal, const QString& texto) {
        QWidget* focado = janelaModal->focusWidget();
        QTest::keyClicks(focado ? focado : janelaModal, texto);
    }
};

TEST_F(PagamentoNoTeclado, CashAndCardInThreeWithChangeThenYes) {
    const QString visor = pasta.filePath("visor.bin");
    janela.IniciaVisor({"FILE:" + visor, {}, 20, 2, 2000});
    QString troco, saldoAntes, titulo;
    f9([&](TfrmDescEspecial* p) {
        titulo = p->windowTitle();
        saldoAntes = p->edtSaldo->text();
        for (int i = 0; i < 5; ++i) {  // % DESCONTO ... CRÉDITO TROCA -> DINHEIRO
            teclaNo(p, Qt::Key_Return);
        }
        EXPECT_EQ(p->focusWidget(), p->edtDinheiro);
        digitaNo(p, "10");
        teclaNo(p, Qt::Key_Return);
        EXPECT_EQ(p->edtDinheiro->text(), "10,00");
        EXPECT_FALSE(p->spParcelas->isEnabled());  // no card amount: no instalments
        digitaNo(p, "20");                         // CARTÃO DE CRÉDITO
        teclaNo(p, Qt::Key_Return);
        EXPECT_EQ(p->focusWidget(), p->spParcelas);
        p->spParcelas->setValue(3);
        troco = p->edtTroco->text();
        dialogos.RespondeSim();
        teclaNo(p, Qt::Key_F9);
    });
    EXPECT_EQ(titulo, "FINALIZAR VENDA");
    EXPECT_EQ(saldoAntes, "26,97");
    EXPECT_EQ(troco, "3,03");
    EXPECT_EQ(dialogos.Exibidos().last().texto, "Encerrar recebimento?");
    EXPECT_EQ(janela.lblMensagem->text(), "CAIXA LIVRE");
    EXPECT_EQ(janela.lblTotal->text(), "0,00");
    EXPECT_EQ(janela.lblQtItens->text(), "Total de Itens: ");  // nothing of the last sale
    EXPECT_EQ(janela.lblCOO->text(), "");
    EXPECT_EQ(banco.Valor("select group_concat(concat(moeda, ':', vlliq) order by codconta) from "
                          "contasreceber"),
              "1:6.97,2:6.67,2:6.67,2:6.66");
    EXPECT_EQ(banco.Valor("select concat(Estatistica, VlTroco) from pedido"), "S3.03");
    // The card pays month by month: instalment i due i months after the sale, and on paper.
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(banco.Valor("select group_concat(dtvencimento order by parcela) from contasreceber "
                          "where moeda = 2"),
              QStringList({hoje.addMonths(1).toString(Qt::ISODate),
                           hoje.addMonths(2).toString(Qt::ISODate),
                           hoje.addMonths(3).toString(Qt::ISODate)})
                  .join(','));
    const QByteArray cupom = impresso();
    EXPECT_TRUE(cupom.contains("2 x 6,67 + 1 x 6,66")) << cupom.toStdString();
    EXPECT_TRUE(cupom.contains("COMANDA SIMPLES CONFERENCIA")) << cupom.toStdString();
    EXPECT_TRUE(cupom.contains(H("1D 56 00"))) << "the cut";
    EXPECT_TRUE(cupom.contains(H("1B 70"))) << "the drawer";
    // The customer's display says the change until the next item.
    const QByteArray mostrado = EsperaFimDoArquivo(visor, "3,03");
    EXPECT_TRUE(mostrado.endsWith(QByteArray("\x0c\x1f\x24\x01\x01TROCO\x1f\x24\x01\x02") +
                                  QByteArray(16, ' ') + "3,03"))
        << mostrado.toHex(' ').data();
    EXPECT_TRUE(mostrado.contains("TOTAL")) << "F9 showed the total first";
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

// Each tender has a key of its own; a discount above the branch's limit is flagged as it is
// typed; a PIX that pays the rest leaves the focus on finishing.
TEST_F(PagamentoNoTeclado, TenderKeysAndTheDiscountLimitAsTyped) {
    banco.ExecutaScript("update cadparametos set MaxDescPed = 10;\n");
    QStringList focos;
    QString acima, dentro;
    f9([&](TfrmDescEspecial* p) {
        for (const int k :
             {Qt::Key_F3, Qt::Key_F2, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F8, Qt::Key_F7}) {
            teclaNo(p, k);
            focos << p->focusWidget()->objectName();
        }
        digitaNo(p, "15");
        acima = p->lblDescontoAcima->text();
        p->edtPecDesc->selectAll();
        digitaNo(p, "5");
        dentro = p->lblDescontoAcima->text();
    });
    EXPECT_EQ(focos, (QStringList{"EdtCartao", "edtDinheiro", "edtDebito", "edtPIX",
                                  "edtPromissoria", "edtCliente", "edtPecDesc"}));
    EXPECT_EQ(acima.toStdString(),
              "DESCONTO ACIMA DE 10,00%: PRECISA DA LIBERAÇÃO DE UM SUPERVISOR");
    EXPECT_EQ(dentro, "");
    EXPECT_TRUE(dialogos.Exibidos().isEmpty()) << "flagged on the window, no message box";
}

// The payment window's warning is read whole, wrapped if need be, and a promissory note's amount
// is shown whole beside "30 DIAS".
TEST_F(PagamentoNoTeclado, TheWarningAndThePromissoryAmountAreShownWhole) {
    banco.ExecutaScript("update cadparametos set MaxDescPed = 10;\n");
    f9([&](TfrmDescEspecial* p) {
        digitaNo(p, "15");
        QApplication::processEvents();
        const QLabel* aviso = p->lblDescontoAcima;
        const QFontMetrics letras = aviso->fontMetrics();
        const QRect texto =
            letras.boundingRect(QRect(0, 0, aviso->width(), 10000),
                                aviso->wordWrap() ? Qt::TextWordWrap : 0, aviso->text());
        EXPECT_LE(texto.width(), aviso->width()) << aviso->text().toStdString();
        EXPECT_LE(texto.height(), aviso->height());
        EXPECT_TRUE(p->rect().contains(QRect(aviso->mapTo(p, QPoint()), aviso->size())));
        const QLineEdit* promissoria = p->edtPromissoria;
        EXPECT_LE(promissoria->fontMetrics().horizontalAdvance("99.999,99") + 16,
                  promissoria->width());
        teclaNo(p, Qt::Key_Escape);
    });
}

TEST_F(PagamentoNoTeclado, EscLeavesTheSaleOpen) {
    f9([](TfrmDescEspecial* p) { teclaNo(p, Qt::Key_Escape); });
    EXPECT_EQ(janela.lblMensagem->text(), "VENDA");
    EXPECT_TRUE(janela.caixa().Estado.CupomAberto);
    EXPECT_EQ(banco.Valor("select ifnull(Estatistica, '-') from pedido"), "-");
}

TEST_F(PagamentoNoTeclado, OnlyTheFocusedFieldComputesAndCutsAreShown) {
    f9([&](TfrmDescEspecial* p) {
        digitaNo(p, "10");  // % DESCONTO
        EXPECT_EQ(p->edtVlDesc->text(), "2,70");
        EXPECT_EQ(p->edtVlLiq->text(), "24,27");
        p->edtVlDesc->setText("5,00");  // not typed by the cashier: computes nothing
        EXPECT_EQ(p->edtVlLiq->text(), "24,27");
        for (int i = 0; i < 6; ++i) {
            teclaNo(p, Qt::Key_Return);
        }
        EXPECT_EQ(p->focusWidget(), p->EdtCartao);
        digitaNo(p, "99");
        EXPECT_EQ(p->EdtCartao->text(), "24,27");
        EXPECT_EQ(p->edtSaldo->text(), "0,00");
        teclaNo(p, Qt::Key_Escape);
    });
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Valor do Cartão de Crédito o valor da venda"});
}

// A minus or a fraction of a cent cannot be typed in a money field, and the fields the cashier
// types in are yellow.
TEST_F(PagamentoNoTeclado, MoneyIsTypedInCentsNeverNegativeInYellowFields) {
    QString dinheiro, entrega;
    f9([&](TfrmDescEspecial* p) {
        teclaNo(p, Qt::Key_Return);
        teclaNo(p, Qt::Key_Return);  // TX. ENTREGA
        digitaNo(p, "-50");
        entrega = p->edtVlEntrega->text();
        for (int i = 0; i < 3; ++i) {  // ... -> DINHEIRO
            teclaNo(p, Qt::Key_Return);
        }
        digitaNo(p, "-3,705");
        dinheiro = p->edtDinheiro->text();
        // The typing fields stay yellow without the focus; the others are white.
        EXPECT_EQ(p->EdtCartao->palette().color(QPalette::Base), QColor(Qt::yellow));
        EXPECT_EQ(p->edtVlEntrega->palette().color(QPalette::Base), QColor(Qt::yellow));
        EXPECT_EQ(p->edtVlLiq->palette().color(QPalette::Base), QColor(Qt::white));
        teclaNo(p, Qt::Key_Escape);
    });
    EXPECT_EQ(entrega, "50");
    EXPECT_EQ(dinheiro, "3,70");
}

TEST_F(PagamentoNoTeclado, F6FinishesThePaymentAndKeepsTheSaleOpen) {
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
            ADD_FAILURE() << "the payment window did not close";
            p->reject();
        }
    });
    tecla(Qt::Key_F6);
    EXPECT_TRUE(janela.caixa().Estado.CupomAberto);
    EXPECT_EQ(janela.lblMensagem->text(), "VENDA");
    EXPECT_EQ(banco.Valor("select vlliq from contasreceber"), "26,97");
    EXPECT_EQ(banco.Valor("select ifnull(Estatistica, '-') from pedido"), "-");
}

TEST_F(PagamentoNoTeclado, TheCustomerFoundByCpfInTheQuickSearch) {
    banco.ExecutaScript(
        "insert into cadcliente (codcli, cliente, cidade, cpf) values (2, 'MARIA', 'CAMPINAS', "
        "'529.982.247-25'), (3, 'MARIANA', 'SUMARE', '');\n");
    QString nome, cidade;
    f9([&](TfrmDescEspecial* p) {
        p->edtCliente->setFocus();
        digitaNo(p, "52998224725");
        teclaNo(p, Qt::Key_Return);
        nome = p->DBText2->text();
        cidade = p->DBText1->text();
        teclaNo(p, Qt::Key_Escape);
    });
    EXPECT_EQ(nome, "MARIA");
    EXPECT_EQ(cidade, "CAMPINAS");
}

TEST_F(PagamentoNoTeclado, F3ChoosesTheCustomerOfTheClosing) {
    banco.ExecutaScript(
        "insert into cadcliente (codcli, cliente, cidade, cpf) values (2, 'MARIA', 'CAMPINAS', "
        "''), (3, 'MARIANA', 'SUMARE', ''), (4, '', 'SEM NOME', '');\n");
    int linhas = 0;
    QTimer::singleShot(0, [&linhas] {
        auto* c = qobject_cast<TfrmClientes*>(QApplication::activeModalWidget());
        ASSERT_NE(c, nullptr);
        ativa(c);
        digitaNo(c, "MARIAN");
        linhas = c->DBGrid1->model()->rowCount();
        teclaNo(c, Qt::Key_Down);
        teclaNo(c, Qt::Key_Return);
        if (c->isVisible()) {
            ADD_FAILURE() << "the customer window did not close";
            c->reject();
        }
    });
    tecla(Qt::Key_F3);
    EXPECT_EQ(linhas, 1);
    EXPECT_EQ(janela.caixa().Estado.CodCliVenda, 3);
}

TEST_F(PagamentoNoTeclado, ASupervisorReleasesADiscountAboveTheMaximum) {
    banco.ExecutaScript(
        "update cadparametos set MaxDescPed=10;\n"
        "insert into cadusuario (codusur, login, senha, status, LiberaPreco) values (4, "
        "'GERENTE', 'ger123', 'S', 'S');\n");
    f9([&](TfrmDescEspecial* p) {
        digitaNo(p, "15");  // % DESCONTO
        p->edtDinheiro->setFocus();
        QTest::qWait(10);
        digitaNo(p, "30");
        dialogos.RespondeSim();  // Encerrar recebimento?
        dialogos.RespondeSim();  // Deseja liberar mesmo assim?
        QTimer::singleShot(0, [] {
            auto* l = qobject_cast<TfrmLiberacaoPreco2*>(QApplication::activeModalWidget());
            ASSERT_NE(l, nullptr);
            ativa(l);
            digitaNo(l, "gerente");
            teclaNo(l, Qt::Key_Return);
            digitaNo(l, "errada");
            teclaNo(l, Qt::Key_Return);  // leaving the password attempts the release
            QTest::qWait(50);
            // A mistyped password: the window stays for another try, the discount with it.
            EXPECT_TRUE(l->isVisible());
            digitaNo(l, "ger123");
            teclaNo(l, Qt::Key_Return);
            QTest::qWait(50);
            if (l->isVisible()) {
                ADD_FAILURE() << "the release window did not close";
                l->reject();
            }
        });
        teclaNo(p, Qt::Key_F9);
    });
    EXPECT_EQ(janela.lblMensagem->text(), "CAIXA LIVRE");
    EXPECT_EQ(banco.Valor("select concat(percDesconto, '/', vlLiquido, '/', codusuario, '/', "
                          "usuario) from liberacaopreco"),
              "15/22.92/4/GERENTE");
    EXPECT_TRUE(dialogos.Mensagens().contains("Login ou Senha incorreta!"));
    EXPECT_EQ(banco.Valor("select concat(Estatistica, VlDesconto) from pedido"), "S4.05");
}

}  // namespace

namespace {

TEST_F(TfrmPdvLumiraPTest, TheConfigurationWindowChangesAndSavesTheSettings) {
    bool automatico = true;
    QTimer::singleShot(0, [&automatico] {
        auto* c = qobject_cast<TfrmConfiguracao*>(QApplication::activeModalWidget());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->windowTitle(), "CONFIGURAÇÃO DE IMPRESSÃO");
        EXPECT_EQ(c->bAtivar->text(), "Ativar");
        c->seColunas->setValue(40);
        c->cbImprimirAutomaticamente->setChecked(false);
        c->cbMapaSeparacao->setChecked(true);
        c->bAtivar->click();
        automatico = c->cbImprimirAutomaticamente->isChecked();
        if (c->isVisible()) {
            ADD_FAILURE() << "the window stays open after Ativar";
            c->reject();
        }
    });
    acao("CONFIGURAÇÃO DA IMPRESSORA")->trigger();
    EXPECT_FALSE(automatico);
    QFile ini(pasta.filePath("pdv-lumira.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(texto.contains("Colunas=40")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("ImprimirAutomaticamente=0"));
    EXPECT_FALSE(texto.contains("PerguntarAntes"));
    // Automatic printing follows at once; the picking list waits for the next reading.
    EXPECT_FALSE(janela.Panel3.Controles.ImprimirAutomaticamente);
    EXPECT_FALSE(janela.Panel3.Controles.ImprimirMapaDeSeparacao);
    janela.LerINI();
    EXPECT_TRUE(janela.Panel3.Controles.ImprimirMapaDeSeparacao);
    EXPECT_TRUE(janela.PosPrinter1.Ativo());
}

}  // namespace

namespace {

TEST_F(PagamentoNoTeclado, F10ReprintsAFinishedSaleAndShowsItsReceipt) {
    f9([this](TfrmDescEspecial* p) {
        p->edtDinheiro->setFocus();
        QTest::qWait(10);
        digitaNo(p, "30");
        dialogos.RespondeSim();
        teclaNo(p, Qt::Key_F9);
    });
    const QByteArray primeira = impresso();
    ASSERT_TRUE(primeira.contains("COMANDA"));
    int linhas = -1;
    bool previa = false;
    QTimer::singleShot(0, [&] {
        auto* r = qobject_cast<TfrmReimpressao*>(QApplication::activeModalWidget());
        ASSERT_NE(r, nullptr);
        ativa(r);
        EXPECT_EQ(r->windowTitle(), "Reimpressão");
        linhas = r->DBGrid1->model()->rowCount();
        previa = !r->Previa->pixmap().isNull();
        r->DBGrid1->setFocus();
        teclaNo(r, Qt::Key_Return);  // receipt and (switched off) picking list
        if (r->isVisible()) {
            ADD_FAILURE() << "the reprint window did not close";
            r->reject();
        }
    });
    tecla(Qt::Key_F10);
    EXPECT_EQ(linhas, 1);
    EXPECT_TRUE(previa);
    EXPECT_EQ(impresso().count("COMANDA SIMPLES CONFERENCIA"), 2);
    EXPECT_EQ(janela.lblMensagem->text(), "CAIXA LIVRE");
}

TEST_F(TfrmPdvLumiraPTest, CtrlRActivatesThePrinterAndOpensTheReport) {
    QString total, depois;
    int vendas = -1;
    QTimer::singleShot(0, [&] {
        auto* r = qobject_cast<TfrmRelVendas*>(QApplication::activeModalWidget());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->windowTitle(), "RELATÓRIO DE VENDAS");
        total = r->lblTotal->text();
        vendas = r->DBGrid1->model()->rowCount();
        // A sale of another register meanwhile: printing searches again and shows its total.
        banco.ExecutaScript(
            "insert into pedido (dtpedido, vltotal, vlliquido, Estatistica) "
            "values (current_date, 12.5, 12.5, 'S');\n");
        r->btnSinteticoClick();
        depois = r->lblTotal->text();
        r->reject();
    });
    tecla(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(janela.Panel3.Ativou());
    EXPECT_EQ(total, "0,00");
    EXPECT_EQ(depois, "12,50");
    EXPECT_EQ(vendas, 0);
    EXPECT_TRUE(impresso().contains("RELACAO DE VENDAS - SINT"));
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join("|").toStdString();
}

}  // namespace

namespace {

TEST_F(VendaNoTeclado, AnInvalidLineNumberLeavesTheFocusWhereItWas) {
    digita("123");
    janela.Edit1->clearFocus();  // the focus away from the code field
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), janela.Edit1);
    dialogos.RespondeEntrada("abc");
    tecla(Qt::Key_F8);
    ASSERT_FALSE(dialogos.Mensagens().isEmpty());
    EXPECT_EQ(dialogos.Mensagens().last(), "Número inválido");
    EXPECT_NE(QApplication::focusWidget(), janela.Edit1);
    dialogos.RespondeEntrada("9");
    tecla(Qt::Key_F8);
    EXPECT_EQ(dialogos.Mensagens().last(), "Item não localizado");
    EXPECT_EQ(QApplication::focusWidget(), janela.Edit1);
}

}  // namespace

namespace {

// What a phone's reader reads off the picture.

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

}  // namespace

namespace {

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
