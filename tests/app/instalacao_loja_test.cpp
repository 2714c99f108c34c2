// A shop prepared by the technician's command, used as the register uses it: its configuration
// files, its own account, the first operator's login, a sale rung up, paid, closed and printed.
// Run by tests/scripts/instalacao_loja_test.sh, which prepares a stock server and sets
// PDV_CONFIG_DIR, PDV_TESTE_OPERADOR, PDV_TESTE_SENHA and PDV_TESTE_CUPOM (the receipt's file).

#include "app/inicializacao.h"
#include "documents/impressao_venda.h"
#include "documents/impressora_venda.h"
#include "payment/busca_cliente.h"
#include "payment/fechamento_venda.h"
#include "payment/finalizacao_venda.h"
#include "posprinter/pos_printer.h"
#include "registro/arquivos_conexao.h"
#include "registro/credenciais_banco.h"
#include "selling/caixa.h"
#include "selling/login_operador.h"
#include "servidor/conexao.h"
#include "servidor/query.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(InstalacaoLoja, TheFirstOperatorSellsAndTheReceiptPrints) {
    const QString operador = qEnvironmentVariable("PDV_TESTE_OPERADOR");
    const QString cupom = qEnvironmentVariable("PDV_TESTE_CUPOM");
    if (operador.isEmpty() || cupom.isEmpty()) {
        GTEST_SKIP() << "run by tests/scripts/instalacao_loja_test.sh";
    }
    // The program folder does not exist, so every file comes from the default reserve folder that
    // the script prepared.
    const ArquivosConexao arquivos(QStringLiteral("/nonexistent"),
                                   ArquivosConexao::PastaReservaPadrao());
    // Any problem with the credentials file is reported in full before a connection is tried.
    const CredenciaisBanco credenciais = CredenciaisBanco::Ler(arquivos.ArquivoCredenciais());
    ASSERT_TRUE(credenciais.Problemas().isEmpty())
        << credenciais.Problemas().join(' ').toStdString();

    Conexao conexao;
    DialogosRoteirizados dialogos;
    Inicializacao inicializacao(conexao, dialogos, arquivos, credenciais);
    // A prepared shop connects at the first go, with no message at all.
    ASSERT_TRUE(inicializacao.Conectar()) << dialogos.Mensagens().join(' ').toStdString();
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join(' ').toStdString();

    Caixa caixa(conexao, dialogos);
    caixa.ChaveAES = credenciais.ChaveAES;
    // Logs in the operator the script created, using the shop's AES key.
    ASSERT_EQ(LoginOperador(caixa, credenciais.ChaveAES)
                  .Tentar(operador, qEnvironmentVariable("PDV_TESTE_SENHA")),
              LoginOperador::Resultado::Aceito)
        << dialogos.Mensagens().join(' ').toStdString();

    // The printer: the settings the owner saved, a file port.
    QTemporaryDir pasta;
    QFile ini(pasta.filePath("pdv-lumira.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // A FILE: port sends the printed receipt into the file named by PDV_TESTE_CUPOM, where it is
    // read back below.
    ini.write("[PosPrinter]\r\nModelo=1\r\nPorta=FILE:" + cupom.toUtf8() + "\r\n");
    ini.close();
    TPosPrinter impressora;
    PainelImpressora painel(impressora, ini.fileName(), true);
    painel.LerINI();
    ImpressaoVenda impressao(caixa, painel);
    // The printing hook has to be set before the sale is closed.
    caixa.ImprimirCupomNoFiscal = [&] { impressao.ImprimirCupomNoFiscal(); };

    // Cash, 50,00 for 2 x 9,90, and "Sim" to "Encerrar recebimento?".
    caixa.MostraDescEspecial = [&] {
        Pagamento pagamento(dialogos);
        FinalizacaoVenda finalizacao(caixa, pagamento);
        // The amount due is read from the total label, 19,80 for 2 x 9,90.
        pagamento.DefineValorPedido(Dinheiro::DeTexto(caixa.Tela.lblTotal));
        EXPECT_EQ(BuscaClienteRapida(caixa, "CONSUMIDOR"), 1);  // the customer search works
        pagamento.Tela.edtDinheiro = Dinheiro::DeTexto("50");
        pagamento.Alterado(Pagamento::Campo::Dinheiro);
        EXPECT_TRUE(finalizacao.btnFinalizarClick(EntradaFinalizacao{}))
            << dialogos.Mensagens().join(' ').toStdString();
    };
    // Quantity 2, then the product's barcode; AchaProd then opens the receipt with the item.
    caixa.Tela.EditNum15 = "2";
    caixa.Tela.Edit1 = "7891000100103";
    caixa.AchaProd();
    ASSERT_TRUE(caixa.Estado.CupomAberto) << dialogos.Mensagens().join(' ').toStdString();
    const QString numped = caixa.Estado.NumPedAtual;
    // Scripts the "Sim" to the closing question, asked while the payment hook above runs.
    dialogos.RespondeSim();
    FechamentoVenda(caixa).EncerrarVenda1Click();

    EXPECT_EQ(caixa.Tela.lblMensagem, "CAIXA LIVRE")
        << dialogos.Mensagens().join(' ').toStdString();
    Query q(conexao);
    q.SQL = QStringList{
        "select concat(Estatistica, '/', vlliquido, '/', VlTroco) r from pedido "
        "where numped=" +
        numped};
    q.Open();
    // Net 2 x 9,90 = 19,80, and change 50,00 - 19,80 = 30,20, stored as 19.8 and 30.2.
    EXPECT_EQ(q.FieldByName("r").AsString(), "S/19.8/30.2");
    QFile impresso(cupom);
    ASSERT_TRUE(impresso.open(QIODevice::ReadOnly));
    const QByteArray bytes = impresso.readAll();
    EXPECT_TRUE(bytes.contains("COMANDA SIMPLES CONFERENCIA")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("CAFE TORRADO 500G"));
    // The order number is left-padded with zeros to four digits, so "17" prints as "0017".
    EXPECT_TRUE(bytes.contains("PEDIDO: " + numped.rightJustified(4, u'0').toUtf8()));
}

}  // namespace
