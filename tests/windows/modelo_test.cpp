#include "windows/modelo.h"
#include "selling/caixa.h"
#include "servidor/conexao.h"
#include "support/dialogos_roteirizados.h"
#include "windows/informa_cliente.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(TfrmModelo, EnterMovesOnWrappingAndOnlyTheFocusedFieldIsYellow) {
    Conexao conexao;
    DialogosRoteirizados dialogos;
    TfrmModelo janela(conexao, dialogos);
    auto* layout = new QVBoxLayout(janela.Panel2);
    QLineEdit* campos[3];
    for (auto*& c : campos) {
        c = new QLineEdit(janela.Panel2);
        layout->addWidget(c);
    }
    janela.show();
    QApplication::setActiveWindow(&janela);
    (void)QTest::qWaitForWindowActive(&janela);  // offscreen windows may never become active
    EXPECT_EQ(janela.Panel1->height(), 41);
    campos[0]->setFocus();
    for (int i : {1, 2, 0}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(campos[i]->hasFocus()) << i;
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(campos[j]->palette().color(QPalette::Base),
                      QColor(i == j ? Qt::yellow : Qt::white))
                << i << " " << j;
        }
    }
    EXPECT_TRUE(janela.isVisible());  // Enter does not close the window
    QTest::mouseClick(campos[2], Qt::LeftButton);
    EXPECT_EQ(campos[2]->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(campos[0]->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(TfrmModelo::FormataNumeroQuery(-1234.5), "-1.234,50");
}

}  // namespace

namespace {

// The CPF's check on leaving runs when the cashier moves to another field, not when a message
// box takes the focus for a moment (F9 with the CPF field focused, for instance).
TEST(TfrmInformaCliente, LeavingChecksRunOnlyWhenTheFocusMovesToAnotherField) {
    Conexao conexao;
    DialogosRoteirizados dialogos;
    Caixa caixa(conexao, dialogos);
    TfrmInformaCliente janela(caixa, QString());
    janela.show();
    QApplication::setActiveWindow(&janela);
    janela.edtCPF->setFocus();
    janela.edtCPF->setText("123");
    QFocusEvent caixaDeMensagem(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(janela.edtCPF, &caixaDeMensagem);
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(janela.edtCPF, &tab);
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Documento Inválido"});
}

}  // namespace
