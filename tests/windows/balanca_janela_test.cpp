// The checkout scale at the sale window, as the cashier meets it: a weight the scale cannot give
// leaves the code ready to be scanned again, and a weight keeps its grams on the screens.
#include "servidor/atualizacao_esquema.h"
#include "support/arquivos_teste.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/impressora_tcp_falsa.h"
#include "windows/grade_itens.h"
#include "windows/pdv_lumira_p.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kEnq("\x05");

QByteArray resposta(const char* campo) {
    return QByteArray("\x02") + campo + "\x03";
}

// A sale window with a (simulated) scale on TCP and a pole display in a file.
class BalancaNaJanela : public testing::Test {
protected:
    void SetUp() override {
        banco.ExecutaScript(
            "insert into cadparametos (codfilial, CodCliConsumidor) values (1, 1);\n"
            "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
            "insert into cadprod (codprod, descricao, und, punit, qtestoque, quota) values "
            "(200, 'BANANA PRATA', 'KG', 16.90, 50, 50);\n");
        AtualizaEsquema(banco.conexao());
        janela.caixa().Sessao.NomeLogin = "CAIXA";
        janela.LerINI();
        janela.caixa().qryParametros.SQL =
            QStringList{"select * from cadparametos where codfilial=1"};
        janela.IniciaBalanca(
            {QStringLiteral("TCP:127.0.0.1:%1").arg(balanca.Porta()), {}, {}, 1000});
        janela.IniciaVisor({"FILE:" + visor, {}, 20, 2, 2000});
        janela.show();
        QApplication::setActiveWindow(&janela);
        (void)QTest::qWaitForWindowActive(&janela);
    }
    void digita(const QString& texto) {
        QTest::keyClicks(janela.Edit1, texto);
        QTest::keyClick(janela.Edit1, Qt::Key_Return);
    }
    QString itens() {
        return banco.Valor(
            "select group_concat(concat(codprod, 'x', qt) order by coditem) from pedidoitens");
    }
    QTemporaryDir pasta;
    const QString visor = pasta.filePath("visor.bin");
    ImpressoraTcpFalsa balanca;
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    TfrmPdvLumiraP janela{banco.conexao(), dialogos, nullptr,
                          IniComImpressoraEmArquivo(pasta.path())};
};

// After the scale's message the code stays selected: the product scanned again replaces it (it
// does not become "200200", an unknown code that opens the product search).
TEST_F(BalancaNaJanela, AfterAScaleMessageTheNextScanReplacesTheCode) {
    balanca.RespondeEmSequencia(kEnq, {resposta("SSSSS")});
    digita("200");
    EXPECT_EQ(dialogos.Mensagens().join('|').toStdString(), "Balança: peso acima da capacidade");
    EXPECT_EQ(janela.Edit1->text(), "200");
    ASSERT_EQ(janela.Edit1->selectedText(), "200") << "a new scan must replace it";

    balanca.RespondeEmSequencia(kEnq, {resposta("00750")});
    digita("200");
    EXPECT_EQ(itens(), "200x0.75");
    EXPECT_TRUE(janela.Edit1->text().isEmpty());
}

// 0,750 kg is shown "0,750" on the item list and the pole display, never "0,75".
TEST_F(BalancaNaJanela, AWeightKeepsItsGramsOnTheScreens) {
    balanca.RespondeEmSequencia(kEnq, {resposta("00750")});
    digita("200");
    ASSERT_EQ(itens(), "200x0.75") << dialogos.Mensagens().join('|').toStdString();
    EXPECT_EQ(janela.DBCtrlGrid1->TextoPainel(0),
              QStringList({"001", "BANANA PRATA", "0,750 X 16,90", "SUB-TOTAL: 12,68"}));
    const QByteArray noVisor = EsperaFimDoArquivo(visor, "12,68");
    EXPECT_TRUE(noVisor.endsWith("0,750 x 16,90  12,68")) << noVisor.toHex(' ').data();
}

}  // namespace
