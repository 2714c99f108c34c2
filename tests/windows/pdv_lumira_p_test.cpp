// The sale window: its keys and menu, what it shows, and the cashier ringing up at the keyboard.
#include "windows/pdv_lumira_p.h"
#include "support/arquivos_teste.h"
#include "support/impressora_tcp_falsa.h"
#include "venda_no_teclado.h"
#include "windows/configuracao.h"
#include "windows/grade_itens.h"
#include "windows/rel_vendas.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

TEST_F(TfrmPdvLumiraPTest, FirstActivationClearsTheRegister) {
    EXPECT_EQ(janela.lblMensagem->text(), "CAIXA LIVRE");
    EXPECT_EQ(janela.lblUsuario->text(), "CAIXA");
    EXPECT_EQ(janela.EditNum15->text(), "1");
    EXPECT_FALSE(janela.Image1->isEnabled());
    EXPECT_TRUE(janela.Edit1->hasFocus());
}

// The command menu has a key of its own (F11, or the keyboard's Menu key).
TEST_F(TfrmPdvLumiraPTest, F11OpensTheCommandMenu) {
    // Each key is tried from a closed menu: the menu may take a moment to show, so it is polled
    // for up to two seconds and then hidden before the next key.
    for (const int k : {Qt::Key_F11, Qt::Key_Menu}) {
        tecla(k);
        EXPECT_TRUE(QTest::qWaitFor([&] { return janela.MenuComandos->isVisible(); }, 2000));
        janela.MenuComandos->hide();
    }
}

TEST_F(TfrmPdvLumiraPTest, AsteriskSetsTheQuantity) {
    // Each pair is what is typed before '*' and the quantity the field should then show. The
    // values 0,00001, abc and 1.5 all fall back to 1, so a tiny amount, letters or a dot as the
    // decimal mark never become the quantity. A valid 0,5 or 12 is kept.
    const std::pair<const char*, const char*> casos[] = {
        {"0,5", "0,5"}, {"0,00001", "1"}, {"abc", "1"}, {"1.5", "1"}, {"12", "12"}};
    for (const auto& [digitado, quantidade] : casos) {
        QTest::keyClicks(janela.Edit1, digitado);
        QTest::keyClick(janela.Edit1, '*');
        EXPECT_EQ(janela.EditNum15->text(), quantidade) << digitado;
        // After '*' the code field is emptied every time, even when the typed quantity is refused.
        EXPECT_EQ(janela.Edit1->text(), "") << digitado;
    }
}

TEST_F(TfrmPdvLumiraPTest, CodeFieldTakesUpperCaseAndWhatAScannerSends) {
    QTest::keyClicks(janela.Edit1, "abc1234567890123");
    // Lower case is turned to upper case, and all 16 characters are kept, as long as a scanner's
    // code.
    EXPECT_EQ(janela.Edit1->text(), "ABC1234567890123");
}

TEST_F(TfrmPdvLumiraPTest, EscAsksAndRefusesWhileASaleIsOpen) {
    // The first Esc comes with no sale open, so answering No to the question must leave the window
    // up with just that one dialog.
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
    // With a sale open, answering Yes is still refused: two dialogs are counted, and the refusal
    // is the second.
    ASSERT_EQ(dialogos.Exibidos().size(), 2);
    EXPECT_EQ(dialogos.Exibidos()[1].texto, "Impossível Fechar - Existe um Cupom Aberto!");
    EXPECT_EQ(dialogos.Exibidos()[1].titulo, "Aviso do Sistema");

    // The sale flag is cleared directly, so the last Esc tests closing without going through a
    // cancel.
    janela.Estado().CupomAberto = false;
    dialogos.RespondeSim();
    tecla(Qt::Key_Escape);
    // Once closed, the message label reads OFF-LINE instead of CAIXA LIVRE.
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.lblMensagem->text(), "OFF-LINE");
}

TEST_F(TfrmPdvLumiraPTest, ReprintIsRefusedDuringASale) {
    acao("Abrir Cupom")->trigger();
    tecla(Qt::Key_F10);
    ASSERT_EQ(dialogos.Exibidos().size(), 1);
    EXPECT_EQ(dialogos.Exibidos()[0].texto, "É necessário encerras a Venda atual");
    EXPECT_EQ(dialogos.Exibidos()[0].titulo, "Informação do Sistema");
    // The refusal uses the information icon, not a warning.
    EXPECT_EQ(dialogos.Exibidos()[0].icone, Icone::Informacao);
}

TEST_F(TfrmPdvLumiraPTest, OperatorLabelIsRestoredByAnyKey) {
    janela.lblUsuario->setText("OUTRO");
    // No scale is set up in this fixture, so F4 does nothing but restore the label.
    tecla(Qt::Key_F4);  // no command, but the label comes back
    EXPECT_EQ(janela.lblUsuario->text(), "CAIXA");
    janela.lblUsuario->setText("OUTRO");
    QTest::keyClick(janela.Edit1, 'a');
    EXPECT_EQ(janela.lblUsuario->text(), "CAIXA");
    // F12 and the 'a' typed above raise no dialog. Only the operator label is restored.
    tecla(Qt::Key_F12);
    EXPECT_TRUE(dialogos.Exibidos().isEmpty());
}

TEST_F(TfrmPdvLumiraPTest, OpeningFromTheMenuShowsTheNewSale) {
    acao("Abrir Cupom")->trigger();
    // The sale just opened holds the highest number in pedido, so this reads its number from the
    // database.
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
    // The rows were inserted straight into the table, so the window sees them only after Soma
    // recomputes the sale and Espelha copies it to the labels and grid. The total is 55,80 + 27,90
    // = 83,70.
    janela.caixa().Soma();
    janela.Espelha();
    EXPECT_EQ(janela.lblTotal->text(), "83,70");
    EXPECT_EQ(janela.lblQtItens->text(), "Total de Itens: 02");
    // Atual counts panels from zero, so 1 is the second, last item.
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
    // After cutting, the drawn text must still fit inside the label's width.
    EXPECT_LE(linha->fontMetrics().horizontalAdvance(linha->text()), linha->width());
    EXPECT_EQ(linha->toolTip(), estado);
}

TEST_F(TfrmPdvLumiraPTest, DatabaseErrorOfACommandIsShownWithItsText) {
    // Dropping pedido makes opening a sale fail in the database. The error text, naming the table,
    // must reach the cashier, and the register stays free.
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
    // A zero-delay timer fires inside the calculator's own modal loop, because tecla does not
    // return while the dialog is open. That is how the test reaches the modal widget and closes it
    // with Esc.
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
    // The layout scales by the smaller of the two ratios to the base size. Here that is min(2.222,
    // 2.069) = 2.069, so the total label should be about 420 × 2.069 ≈ 869 pixels wide with a font
    // of about 132 pixels.
    const double fator = std::min(1920 / 864.0, 1080 / 522.0);
    EXPECT_NEAR(janela.lblTotal->width(), 420 * fator, 2);
    EXPECT_NEAR(janela.lblTotal->font().pixelSize(), 64 * fator, 1);
    EXPECT_LE(janela.DBCtrlGrid1->geometry().right(), 1920);
}

// A case's GTIN-14 (a further barcode of the product) and a typed price before a 13-digit barcode
// reach the register whole.
TEST_F(VendaNoTeclado, LongCodesAreTakenWhole) {
    banco.ExecutaScript(
        "insert into codbarras (codprod, codbarras) values (124, '17890000001241');\n");
    digita("17890000001241");
    digita("1,50=7891234567895");
    // itens() lists each line as code x quantity. The GTIN-14 entered in codbarras sells product
    // 124, and the 13-digit code sells 123.
    EXPECT_EQ(itens(), "124x1,123x1");
    // The price typed before '=' replaces the product's own price for that line.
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
    // The fake scale answers each enquiry with the next reply in order. The first, all I, is
    // refused as unstable and asked again. The second, 01234, reads as 1,234 kg, and 1,234 × 16,90
    // = 20,8546 is kept as 20,85.
    balanca.RespondeEmSequencia(enq, {resposta("IIIII"), resposta("01234")});
    const QString porta = QStringLiteral("TCP:127.0.0.1:%1").arg(balanca.Porta());
    janela.IniciaBalanca({porta, {}, {}, 1000});
    const QString visor = pasta.filePath("visor.bin");
    janela.IniciaVisor({"FILE:" + visor, {}, 20, 2, 2000});
    digita("200");
    EXPECT_EQ(itens(), "200x1.234");
    EXPECT_EQ(banco.Valor("select concat(vlliq) from pedidoitens"), "20.85");
    EXPECT_TRUE(dialogos.Exibidos().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
    // The display writes into a file, so the test waits until the amount reaches its end before
    // checking the last line.
    const QByteArray noVisor = EsperaFimDoArquivo(visor, "20,85");
    EXPECT_TRUE(noVisor.endsWith("1,234 x 16,90  20,85")) << noVisor.toHex(' ').data();

    const std::pair<const char*, std::string> recusas[] = {
        {"SSSSS", "Balança: peso acima da capacidade"},
        {"NNNNN", "Balança: peso negativo (confira a tara)"},
        {"00000", "Balança: peso zero (coloque o produto na balança)"},
    };
    // Each refused reading must leave the sale and the typed code untouched. The field is cleared
    // by hand before the next try.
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
    // Product 201 has no price, so its 0,750 kg reading is thrown away. The 123 rung up below must
    // not take it.
    digita("201");
    EXPECT_EQ(dialogos.Mensagens().join('|').toStdString(), "Produto sem preço de venda");
    janela.Edit1->clear();

    balanca.LimpaRecebido();
    // A quantity typed before '*' sells 0,5 kg without asking the scale.
    digita("0,5*200");
    digita("7891234567895");
    EXPECT_EQ(itens(), "200x1.234,200x0.5,123x1") << "the beans as one, not 0,75";
    // Nothing reached the fake scale since LimpaRecebido, neither for the typed quantity nor for
    // the product sold by the unit.
    EXPECT_TRUE(balanca.Recebido(50).isEmpty()) << "the scale was asked";

    balanca.RespondeEmSequencia(enq, {resposta("00750")});
    tecla(Qt::Key_F4);
    // F4 shows the reading on the connection line only.
    EXPECT_EQ(janela.caixa().Tela.lblConexao.toStdString(), "Balança: 0,750 kg");
    EXPECT_EQ(itens(), "200x1.234,200x0.5,123x1") << "F4 rings nothing up";

    // Garbage: said, nothing added, and the register goes on by typed quantity.
    balanca.RespondeEmSequencia(enq, {"lixo\x03"});
    dialogos.Limpa();
    digita("200");
    // An answer that cannot be read names the scale's port in the message.
    EXPECT_EQ(dialogos.Mensagens().join('|').toStdString(),
              "Balança: resposta inválida (" + porta.toStdString() + ")");
    janela.Edit1->clear();
    // Even after a bad answer, a typed quantity still rings the product up.
    digita("1,1*200");
    EXPECT_EQ(itens(), "200x1.234,200x0.5,123x1,200x1.1");
}

TEST_F(VendaNoTeclado, RingsUpCancelsAndSearches) {
    digita("3*7891234567895");
    EXPECT_EQ(itens(), "123x3");
    EXPECT_EQ(janela.lblMensagem->text(), "VENDA");
    // Three units at 8,99 make 26,97, and the quantity field goes back to 1 for the next item.
    EXPECT_EQ(janela.lblTotal->text(), "26,97");
    EXPECT_EQ(janela.lblProd->text(), "FEIJAO 1KG");
    EXPECT_EQ(janela.EditNum15->text(), "1");
    EXPECT_TRUE(janela.Edit1->text().isEmpty());
    digita("12,50=123");
    digita("124");
    EXPECT_EQ(itens(), "123x3,123x1,124x1");
    EXPECT_EQ(janela.DBCtrlGrid1->TextoPainel(1),
              QStringList({"002", "FEIJAO 1KG", "1 X 12,50", "SUB-TOTAL: 12,50"}));

    // F7 takes off the last line, product 124.
    tecla(Qt::Key_F7);
    EXPECT_EQ(itens(), "123x3,123x1");
    dialogos.RespondeEntrada("2");
    // F8 asks for a line number, and 2 takes off the 123 sold at 12,50.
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
    // The search only fills the code field with the chosen product's barcode. No item is added
    // until it is entered.
    EXPECT_EQ(janela.Edit1->text(), "7890000001244");
    EXPECT_EQ(itens(), "123x3");

    // F2 asks before cancelling, and Yes deletes the sale and gives back its stock, so product 123
    // reads 50 again.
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
        // Before anything is typed, all three products are listed.
        EXPECT_EQ(grade->model()->rowCount(), 3);  // every product at once
        auto* busca = consulta->findChild<QLineEdit*>("Edit1");
        // The text is typed in two bursts. The list is filtered only after the typing pauses, so
        // the wait below allows up to ten seconds.
        QTest::keyClicks(busca, "PRE");
        QTest::keyClicks(busca, "TO");
        EXPECT_TRUE(QTest::qWaitFor([grade] { return grade->model()->rowCount() == 1; }, 10000));
        // Column 4 holds the description of the one product left.
        EXPECT_EQ(grade->model()->index(0, 4).data().toString(), "FEIJAO PRETO 1KG");
        QTest::keyClick(busca, Qt::Key_Down);
        QTest::keyClick(grade, Qt::Key_Return);
        if (consulta->isVisible()) {
            ADD_FAILURE() << "Enter did not choose";
            QTest::keyClick(busca, Qt::Key_Escape);
        }
    });
    // What the search chose is sold at once, unlike F5, which only fills the field.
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
    // Closing the search with Esc does not open a sale.
    EXPECT_FALSE(janela.Estado().CupomAberto);
    EXPECT_TRUE(dialogos.Exibidos().isEmpty());
}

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
        // The checkbox is read after Ativar, from the dialog object, which still exists after the
        // window closes.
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
    // Only settings the window owns are written. A PerguntarAntes key must not appear.
    EXPECT_FALSE(texto.contains("PerguntarAntes"));
    // Automatic printing follows at once; the picking list waits for the next reading.
    EXPECT_FALSE(janela.Panel3.Controles.ImprimirAutomaticamente);
    EXPECT_FALSE(janela.Panel3.Controles.ImprimirMapaDeSeparacao);
    // LerINI reads the file again, which is when the picking-list setting takes effect.
    janela.LerINI();
    EXPECT_TRUE(janela.Panel3.Controles.ImprimirMapaDeSeparacao);
    // Ativar also turns the printer on.
    EXPECT_TRUE(janela.PosPrinter1.Ativo());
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
    // Ctrl+R activates the printer first, and the summary report then prints through it.
    EXPECT_TRUE(janela.Panel3.Ativou());
    EXPECT_EQ(total, "0,00");
    EXPECT_EQ(depois, "12,50");
    EXPECT_EQ(vendas, 0);
    EXPECT_TRUE(impresso().contains("RELACAO DE VENDAS - SINT"));
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join("|").toStdString();
}

TEST_F(VendaNoTeclado, AnInvalidLineNumberLeavesTheFocusWhereItWas) {
    digita("123");
    // The focus is moved off the code field first, so the test can tell where F8 leaves it.
    janela.Edit1->clearFocus();  // the focus away from the code field
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), janela.Edit1);
    dialogos.RespondeEntrada("abc");
    tecla(Qt::Key_F8);
    ASSERT_FALSE(dialogos.Mensagens().isEmpty());
    // A line number that is not a number is refused, and the focus stays where it was.
    EXPECT_EQ(dialogos.Mensagens().last(), "Número inválido");
    EXPECT_NE(QApplication::focusWidget(), janela.Edit1);
    dialogos.RespondeEntrada("9");
    tecla(Qt::Key_F8);
    // A number with no matching line is refused as not found, and that case does send the focus
    // back to the code field.
    EXPECT_EQ(dialogos.Mensagens().last(), "Item não localizado");
    EXPECT_EQ(QApplication::focusWidget(), janela.Edit1);
}

}  // namespace
