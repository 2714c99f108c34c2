// The payment window that F9 opens: tenders and their keys, discount, customer, salesperson,
// the finishing and its receipt.
#include "payment/liberacao_preco.h"
#include "support/arquivos_teste.h"
#include "support/impressora_teste.h"
#include "venda_no_teclado.h"
#include "windows/clientes.h"
#include "windows/desc_especial.h"
#include "windows/liberacao_preco2.h"
#include "windows/reimpressao.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// The sale totals 26,97: 10,00 cash plus 20,00 card leaves 3,03 change, the cash is recorded net
// of it (10,00 - 3,03 = 6,97), and the card's 20,00 splits into three instalments of 6,67, 6,67
// and 6,66, the last taking the cent lost to rounding.
TEST_F(PagamentoNoTeclado, CashAndCardInThreeWithChangeThenYes) {
    const QString visor = pasta.filePath("visor.bin");
    // The customer's display writes to a file in the test folder, so its bytes can be read back
    // after the sale.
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
        // Answers the closing question that F9 asks before the sale is finished.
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
    // Estatistica becomes S only when the sale is finished (it stays null when Esc leaves the sale
    // open), and the 3,03 change is stored with the order.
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
    // Equal instalments are grouped on the receipt: two of 6,67 and one of 6,66.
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

// Each tender has a key of its own; a discount above the branch's limit is flagged as it is
// typed; a PIX that pays the rest leaves the focus on finishing.
TEST_F(PagamentoNoTeclado, TenderKeysAndTheDiscountLimitAsTyped) {
    // Sets the branch's discount limit to 10%, which the warning below quotes as 10,00%.
    banco.ExecutaScript("update cadparametos set MaxDescPed = 10;\n");
    QStringList focos, rotulos;
    QString acima, dentro;
    f9([&](TfrmDescEspecial* p) {
        for (const QLabel* rotulo : p->findChildren<QLabel*>()) {
            rotulos << rotulo->text();
        }
        // Each key jumps to its own field and the field's objectName is recorded after each press;
        // F7 goes last, so the typing that follows lands in the discount percentage.
        for (const int k : {Qt::Key_F3, Qt::Key_F2, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F8,
                            Qt::Key_F10, Qt::Key_F7}) {
            teclaNo(p, k);
            focos << p->focusWidget()->objectName();
        }
        digitaNo(p, "15");
        acima = p->lblDescontoAcima->text();
        // Selecting first makes the 5 replace the 15 instead of being appended to it.
        p->edtPecDesc->selectAll();
        digitaNo(p, "5");
        dentro = p->lblDescontoAcima->text();
    });
    EXPECT_EQ(focos, (QStringList{"EdtCartao", "edtDinheiro", "edtDebito", "edtPIX",
                                  "edtPromissoria", "edtCliente", "edtCodCredito", "edtPecDesc"}));
    EXPECT_TRUE(rotulos.contains("CRÉDITO TROCA [F10]")) << rotulos.join('|').toStdString();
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
        // Lets the layout react to the new warning text before the label's size is measured.
        QApplication::processEvents();
        const QLabel* aviso = p->lblDescontoAcima;
        const QFontMetrics letras = aviso->fontMetrics();
        // Measured within the label's own width and wrapped only if the label wraps, so a text
        // wider or taller than the label would have part of it cut off.
        const QRect texto =
            letras.boundingRect(QRect(0, 0, aviso->width(), 10000),
                                aviso->wordWrap() ? Qt::TextWordWrap : 0, aviso->text());
        EXPECT_LE(texto.width(), aviso->width()) << aviso->text().toStdString();
        EXPECT_LE(texto.height(), aviso->height());
        EXPECT_TRUE(p->rect().contains(QRect(aviso->mapTo(p, QPoint()), aviso->size())));
        const QLineEdit* promissoria = p->edtPromissoria;
        // The widest five-digit amount must fit in the promissory field with 16 pixels to spare.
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
        // 10% of 26,97 is 2,697, shown as 2,70, and 26,97 - 2,70 leaves 24,27.
        EXPECT_EQ(p->edtVlDesc->text(), "2,70");
        EXPECT_EQ(p->edtVlLiq->text(), "24,27");
        p->edtVlDesc->setText("5,00");  // not typed by the cashier: computes nothing
        EXPECT_EQ(p->edtVlLiq->text(), "24,27");
        // Six Enters walk from the discount percentage to the credit card field.
        for (int i = 0; i < 6; ++i) {
            teclaNo(p, Qt::Key_Return);
        }
        EXPECT_EQ(p->focusWidget(), p->EdtCartao);
        digitaNo(p, "99");
        // A card amount above what is left is cut down to it: 99 becomes 24,27, the balance
        // reaches 0,00, and the message checked after the window closes is shown.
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
        // The minus is dropped as it is typed, leaving 50 in the field.
        digitaNo(p, "-50");
        entrega = p->edtVlEntrega->text();
        for (int i = 0; i < 3; ++i) {  // ... -> DINHEIRO
            teclaNo(p, Qt::Key_Return);
        }
        // Both the minus and the third decimal are dropped: -3,705 gives 3,70, cut rather than
        // rounded to 3,71.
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
    // The window F6 opens is modal, so its steps are queued on a zero timer that fires inside its
    // event loop; if it is still open at the end, it is rejected so the test cannot hang.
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
    // Finishing from F6 records the receivable, 30,00 less the 3,03 change, while the order itself
    // stays unfinished.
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
        // The stored CPF carries dots and a dash, yet the typed digits alone find MARIA.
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
        // MARIAN matches only MARIANA, so one row is listed; Down and Enter then choose that row,
        // giving CodCliVenda 3.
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

// 15% of 26,97 is 4,0455, stored as a 4,05 discount and leaving 22,92 net; the release row keeps
// the percentage, the net amount and the supervisor who gave it.
TEST_F(PagamentoNoTeclado, ASupervisorReleasesADiscountAboveTheMaximum) {
    banco.ExecutaScript(
        "update cadparametos set MaxDescPed=10;\n"
        "insert into cadusuario (codusur, login, senha, status, LiberaPreco) values (4, "
        "'GERENTE', 'ger123', 'S', 'S');\n");
    f9([&](TfrmDescEspecial* p) {
        digitaNo(p, "15");  // % DESCONTO
        // The short wait lets the focus change, and whatever it triggers, run before the cash is
        // typed.
        p->edtDinheiro->setFocus();
        QTest::qWait(10);
        digitaNo(p, "30");
        dialogos.RespondeSim();  // Encerrar recebimento?
        dialogos.RespondeSim();  // Deseja liberar mesmo assim?
        // The release window opens modally from within F9's handling, so its steps are queued on
        // another zero timer before F9 is pressed.
        QTimer::singleShot(0, [] {
            auto* l = qobject_cast<TfrmLiberacaoPreco2*>(QApplication::activeModalWidget());
            ASSERT_NE(l, nullptr);
            ativa(l);
            digitaNo(l, "gerente");
            teclaNo(l, Qt::Key_Return);
            digitaNo(l, "errada");
            teclaNo(l, Qt::Key_Return);  // leaving the password attempts the release
            // Waits for the release attempt, started by leaving the password field, to finish
            // before the window is checked.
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

// The operator at the till may release others' discounts, never her own: her login is refused
// in the window, which waits for another supervisor's.
TEST_F(PagamentoNoTeclado, TheOperatorAtTheTillNeverReleasesHerOwnDiscount) {
    banco.ExecutaScript(
        "update cadparametos set MaxDescPed=10;\n"
        "insert into cadusuario (codusur, login, senha, status, LiberaPreco) values (4, "
        "'GERENTE', 'ger123', 'S', 'S'), (5, 'SUPER', 'sup123', 'S', 'S');\n");
    // The till's session belongs to GERENTE, the same user typed first in the release window.
    janela.caixa().Sessao.NomeLogin = "GERENTE";
    janela.caixa().Sessao.CodUsuario = "4";
    QString depoisDaPropria;
    f9([&](TfrmDescEspecial* p) {
        digitaNo(p, "15");  // % DESCONTO
        p->edtDinheiro->setFocus();
        QTest::qWait(10);
        digitaNo(p, "30");
        dialogos.RespondeSim();  // Encerrar recebimento?
        dialogos.RespondeSim();  // Deseja liberar mesmo assim?
        QTimer::singleShot(0, [&] {
            auto* l = qobject_cast<TfrmLiberacaoPreco2*>(QApplication::activeModalWidget());
            ASSERT_NE(l, nullptr);
            ativa(l);
            digitaNo(l, "gerente");
            teclaNo(l, Qt::Key_Return);
            digitaNo(l, "ger123");
            teclaNo(l, Qt::Key_Return);
            QTest::qWait(50);
            // isVisible prints as 1, so "1|" means the window stayed open with its login field
            // emptied.
            depoisDaPropria = QString("%1|%2").arg(l->isVisible()).arg(l->edtLogin->text());
            digitaNo(l, "super");
            teclaNo(l, Qt::Key_Return);
            digitaNo(l, "sup123");
            teclaNo(l, Qt::Key_Return);
            QTest::qWait(50);
            if (l->isVisible()) {
                ADD_FAILURE() << "the release window did not close";
                l->reject();
            }
        });
        teclaNo(p, Qt::Key_F9);
    });
    EXPECT_EQ(depoisDaPropria, "1|");
    EXPECT_TRUE(dialogos.Mensagens().contains(LiberacaoPreco::kOutroOperador))
        << dialogos.Mensagens().join('|').toStdString();
    EXPECT_EQ(banco.Valor("select concat(codusuario, '/', usuario) from liberacaopreco"),
              "5/SUPER");
}

TEST_F(PagamentoNoTeclado, F10ReprintsAFinishedSaleAndShowsItsReceipt) {
    f9([this](TfrmDescEspecial* p) {
        p->edtDinheiro->setFocus();
        QTest::qWait(10);
        digitaNo(p, "30");
        dialogos.RespondeSim();
        teclaNo(p, Qt::Key_F9);
    });
    // What is printed accumulates, so after the reprint the receipt's heading appears twice.
    const QByteArray primeira = impresso();
    ASSERT_TRUE(primeira.contains("COMANDA"));
    int linhas = -1;
    bool previa = false;
    QTimer::singleShot(0, [&] {
        auto* r = qobject_cast<TfrmReimpressao*>(QApplication::activeModalWidget());
        ASSERT_NE(r, nullptr);
        ativa(r);
        EXPECT_EQ(r->windowTitle(), "Reimpressão");
        // The finished sale is the only one listed, and its receipt is previewed.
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

// The reprint window's other prints (the receipt alone, the picking list alone, the drawer's
// last documents) are in the grid's menu: F11 opens it as the right button does, and the window
// says so.
TEST_F(PagamentoNoTeclado, F11OpensTheReprintMenu) {
    f9([this](TfrmDescEspecial* p) {
        p->edtDinheiro->setFocus();
        QTest::qWait(10);
        digitaNo(p, "30");
        dialogos.RespondeSim();
        teclaNo(p, Qt::Key_F9);
    });
    ASSERT_EQ(impresso().count("COMANDA SIMPLES CONFERENCIA"), 1);
    QString teclas;
    bool aberto = false;
    QTimer::singleShot(0, [&] {
        auto* r = qobject_cast<TfrmReimpressao*>(QApplication::activeModalWidget());
        ASSERT_NE(r, nullptr);
        ativa(r);
        teclas = r->lblTeclas->text();
        r->DBGrid1->setFocus();
        teclaNo(r, Qt::Key_F11);
        // F11 on the grid shows the menu as the right button does; Down then Enter picks the entry
        // that prints the receipt alone, as the counts below show.
        aberto = r->MenuGrade->isVisible();
        QTest::keyClick(r->MenuGrade, Qt::Key_Down);
        QTest::keyClick(r->MenuGrade, Qt::Key_Return);  // "IMPRIMIR CUPOM"
        // Rejected here to end the reprint window's modal loop, so that tecla returns.
        r->reject();
    });
    tecla(Qt::Key_F10);
    EXPECT_EQ(teclas, "ENTER: CUPOM E MAPA    F11: MENU DE IMPRESSÃO");
    EXPECT_TRUE(aberto);
    EXPECT_EQ(impresso().count("COMANDA SIMPLES CONFERENCIA"), 2);
    EXPECT_EQ(impresso().count("MAPA DE SEPARACAO"), 0);
}

}  // namespace
