/*
 * Closes sales through FechamentoVenda on a register that closes without a payment window and
 * prints through ImpressaoVenda, and checks what a failing printer leaves behind. A fake TCP
 * printer answers each status query with a fixed byte, or a loopback port refuses the connection;
 * configura writes the port to the ini and rereads it. In both cases the sale is stored, a message
 * names the cause and the register is left free; after the cause is removed, the kept sale prints
 * once.
 */
#include "documents/impressao_venda.h"
#include "documents/impressora_venda.h"
#include "payment/fechamento_venda.h"
#include "posprinter/pos_printer.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/impressora_tcp_falsa.h"
#include "support/impressora_teste.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A register that closes its sales without a payment window (RecebeCaixa 'N') and prints on a
// network printer that answers its status.
class FalhaImpressoraTest : public testing::Test {
protected:
    void SetUp() override {
        AtualizaEsquema(banco.conexao());
        banco.ExecutaScript(
            "insert into cadparametros (versao, RecebeCaixa) values ('1', 'N');\n"
            "insert into cadparametos (codfilial, CodCliConsumidor) values (1, 1);\n"
            "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
            "insert into cadprod (codprod, descricao, und, punit, qtestoque) values (1, 'ARROZ', "
            "'UN', 10, 100);\n");
        caixa.Sessao = {"CAIXA", "7", "3", "1"};
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        // Closing a sale prints through this hook, so the printer failures below arise inside
        // EncerrarVenda1Click.
        caixa.ImprimirCupomNoFiscal = [this] { impressao.ImprimirCupomNoFiscal(); };
        // Status is queried before printing; the short timeout keeps a silent port from stalling
        // the test.
        impressora.VerificarImpressora = true;
        impressora.SetModelo(TPosPrinterModelo::ppEscPosEpson);
        impressora.Device.SetTimeOutMilissegundos(300);
    }
    void configura(const QString& porta) {
        QFile f(pasta.filePath("pdv.ini"));
        f.open(QIODevice::WriteOnly);
        f.write("[PosPrinter]\r\nModelo=1\r\nPorta=" + porta.toUtf8() + "\r\n");
        f.close();
        painel.LerINI();
    }
    void vendeEFecha() {
        caixa.Tela.Edit1 = "1";
        caixa.AchaProd();
        // Kept before closing, so the reprint can name the same sale.
        numped = caixa.Estado.NumPedAtual;
        FechamentoVenda(caixa).EncerrarVenda1Click();
    }
    QString v(const QString& sql) { return banco.Valor(sql); }

    QTemporaryDir pasta;
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
    TPosPrinter impressora;
    // Built after pasta and impressora, which it uses, and before impressao, which uses it;
    // members follow declaration order.
    PainelImpressora painel{impressora, pasta.filePath("pdv.ini"), true};
    ImpressaoVenda impressao{caixa, painel};
    QString numped;
};

TEST_F(FalhaImpressoraTest, PaperOutIsNamedTheSaleIsKeptAndTheReceiptPrintsLater) {
    ImpressoraTcpFalsa falsa;
    falsa.Responde(H("10 04 01"), H("12"));
    falsa.Responde(H("10 04 02"), H("32"));  // paper end
    falsa.Responde(H("10 04 04"), H("72"));
    configura(falsa.NomePorta());
    vendeEFecha();
    EXPECT_EQ(dialogos.Mensagens().last(),
              "Venda gravada, mas o cupom não foi impresso: Impressora Sem Papel");
    EXPECT_EQ(caixa.Tela.lblMensagem, "CAIXA LIVRE");
    EXPECT_FALSE(caixa.Estado.CupomAberto);
    // Exactly one sale is stored, with Estatistica 'S', despite the failure.
    EXPECT_EQ(v("select concat(count(*), max(Estatistica)) from pedido"), "1S");
    EXPECT_FALSE(falsa.Recebido().contains("COMANDA"));

    // Paper loaded: the same sale printed again, once.
    falsa.Responde(H("10 04 02"), H("12"));
    falsa.Responde(H("10 04 04"), H("12"));
    falsa.LimpaRecebido();
    // ImprimirCupomNoFiscal prints the sale named in the register's state, so the kept number is
    // restored first.
    caixa.Estado.NumPedAtual = numped;
    impressao.ImprimirCupomNoFiscal();
    const QByteArray recebido = falsa.Recebido();
    EXPECT_EQ(recebido.count("COMANDA SIMPLES CONFERENCIA"), 1);
    EXPECT_TRUE(recebido.contains("PEDIDO: " + numped.rightJustified(4, u'0').toUtf8()));
    EXPECT_EQ(v("select count(*) from pedido"), "1");
}

TEST_F(FalhaImpressoraTest, APortThatRefusesTheConnectionLeavesTheRegisterFree) {
    // Port 1 on the loopback address gives the refused-connection message checked below.
    configura("TCP:127.0.0.1:1");
    vendeEFecha();
    ASSERT_FALSE(dialogos.Mensagens().isEmpty());
    EXPECT_EQ(dialogos.Mensagens().last(),
              "Venda gravada, mas o cupom não foi impresso: Impressora 127.0.0.1:1 não atende: "
              "conexão recusada (impressora desligada ou fora da rede)");
    EXPECT_EQ(caixa.Tela.lblMensagem, "CAIXA LIVRE");
    EXPECT_EQ(v("select Estatistica from pedido"), "S");
    // The register goes on: the next sale opens and closes.
    dialogos.Limpa();
    vendeEFecha();
    EXPECT_EQ(v("select count(*) from pedido where Estatistica='S'"), "2");
}

}  // namespace
