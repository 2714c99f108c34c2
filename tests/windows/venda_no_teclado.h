#pragma once
// The sale window at the keyboard, on a fresh database: the window alone (TfrmPdvLumiraPTest),
// with products to scan (VendaNoTeclado), and with a sale of 26,97 whose payment window F9 opens
// (PagamentoNoTeclado).
#include "servidor/atualizacao_esquema.h"
#include "support/arquivos_teste.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/impressora_teste.h"
#include "windows/desc_especial.h"
#include "windows/pdv_lumira_p.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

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
