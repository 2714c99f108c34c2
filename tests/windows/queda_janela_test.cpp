// The sale window against a server the test stops and starts again: the cashier reads the outage
// in the register's words, no product search opens, the status line says what happened, and the
// same sale goes on when the server is back.
#include "documents/cupom_nao_fiscal.h"
#include "locais/diario_local.h"
#include "locais/retrato_local.h"
#include "payment/fechamento_venda.h"
#include "payment/finalizacao_venda.h"
#include "selling/contingencia_do_caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/erro_banco.h"
#include "support/banco_teste.h"
#include "support/com_servidor_proprio.h"
#include "support/dialogos_roteirizados.h"
#include "support/servidor_proprio.h"
#include "turno/entrega_gaveta.h"
#include "windows/pdv_lumira_p.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(QuedaNaJanela, TheOutageIsSaidAndTheSaleGoesOnWhenTheServerIsBack) {
    ServidorProprio servidor;
    BancoTeste banco(servidor.Dados());
    banco.ExecutaScript(
        "insert into cadparametos (codfilial, CodCliConsumidor) values (1, 1);\n"
        "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
        "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque) values (123, "
        "'FEIJAO 1KG', 'UN', 8.99, '7891234567895', 50);\n");
    banco.conexao().TempoLimiteConexaoSegundos = 2;
    DialogosRoteirizados dialogos;
    TfrmPdvLumiraP janela(banco.conexao(), dialogos);
    janela.caixa().Sessao.NomeLogin = "CAIXA";
    janela.caixa().qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    int buscas = 0;
    janela.caixa().MostraConsultaProdutos = [&buscas] { ++buscas; };
    janela.show();
    auto digita = [&](const QString& texto) {
        QTest::keyClicks(janela.Edit1, texto);
        QTest::keyClick(janela.Edit1, Qt::Key_Return);
    };

    digita("7891234567895");
    const QString numped = janela.caixa().Estado.NumPedAtual;
    servidor.Para();
    digita("7891234567895");
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{"Sem conexão com o servidor de dados (localhost). Verifique a rede; a "
                          "venda em andamento está preservada."});
    EXPECT_EQ(buscas, 0);
    EXPECT_TRUE(janela.lblConexao->isVisibleTo(&janela));
    EXPECT_EQ(janela.lblConexao->text(), QString("SEM CONEXÃO (localhost)"));
    EXPECT_EQ(janela.lblTotal->text(), "8,99");

    servidor.Inicia();
    digita("7891234567895");
    EXPECT_EQ(dialogos.Mensagens().size(), 1);
    EXPECT_TRUE(janela.lblConexao->text().startsWith("Conexão restabelecida (localhost) às "));
    EXPECT_EQ(janela.caixa().Estado.NumPedAtual, numped);
    EXPECT_EQ(janela.lblTotal->text(), "17,98");
    EXPECT_EQ(banco.Valor("select count(*) from pedidoitens where numped=" + numped), "2");
}

}  // namespace

namespace {

// The server stopped in the middle of a sale: the cashier finishes it and two more in
// contingency, each with its receipt; when the server is back the three are delivered by
// themselves and the register sells online again.
TEST(QuedaNaJanela, ContingencySellsThroughTheOutageAndDeliversWhenTheServerIsBack) {
    ServidorProprio servidor;
    BancoTeste banco(servidor.Dados());
    AtualizaEsquema(banco.conexao());
    banco.ExecutaScript(
        "insert into cadparametros (versao, RecebeCaixa) values ('1', 'S');\n"
        "insert into cadparametos (codfilial, CodCliConsumidor) values (1, 1);\n"
        "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
        "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D');\n"
        "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque) values (123, "
        "'FEIJAO 1KG', 'UN', 8.99, '7891234567895', 50);\n");
    banco.conexao().TempoLimiteConexaoSegundos = 2;
    DialogosRoteirizados dialogos;
    QTemporaryDir pasta;
    TfrmPdvLumiraP janela(banco.conexao(), dialogos);
    Caixa& caixa = janela.caixa();
    caixa.Sessao = {"CAIXA", "7", "3", "1"};
    caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    QStringList recibos;
    caixa.ImprimirCupomNoFiscal = [&] {
        CupomNaoFiscal cupom(caixa);
        cupom.Query_Pedido();
        recibos << cupom.DocumentoImpressora(48).filter("PEDIDO:").join("");
    };
    caixa.MostraDescEspecial = [&] {  // the payment window: cash, F9, Yes
        Pagamento pagamento(dialogos);
        FinalizacaoVenda finalizacao(caixa, pagamento);
        pagamento.DefineValorPedido(Dinheiro::DeTexto(caixa.Tela.lblTotal));
        pagamento.Tela.edtDinheiro = pagamento.Tela.edtVlLiq;
        pagamento.Alterado(Pagamento::Campo::Dinheiro);
        dialogos.RespondeSim();
        caixa.Estado.VendaFinalizada = finalizacao.btnFinalizarClick({});
    };
    janela.show();
    const QString retrato = pasta.filePath("retrato.sqlite");
    janela.IniciaContingencia(retrato, pasta.filePath("contingencia.sqlite"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return RetratoLocal(retrato).Le().feitoEm.isValid(); }, 20000));
    auto digita = [&](const QString& texto) {
        QTest::keyClicks(janela.Edit1, texto);
        QTest::keyClick(janela.Edit1, Qt::Key_Return);
    };

    digita("7891234567895");
    const QString numped = caixa.Estado.NumPedAtual;
    servidor.Para();
    digita("7891234567895");
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
    EXPECT_EQ(janela.lblMensagem->text(), "CONTINGÊNCIA");
    EXPECT_TRUE(janela.lblMensagem->styleSheet().contains("#c00000"));
    EXPECT_EQ(janela.lblTotal->text(), "17,98");
    QTest::keyClick(janela.Edit1, Qt::Key_F9);
    for (int venda = 0; venda < 2; ++venda) {
        digita("7891234567895");
        QTest::keyClick(janela.Edit1, Qt::Key_F9);
    }
    {
        // The sale begun online keeps its number, beside the journal's; the others have only the
        // journal's.
        DiarioLocal diario(pasta.filePath("contingencia.sqlite"));
        EXPECT_EQ(recibos,
                  (QStringList{"</ae>PEDIDO: " + numped.rightJustified(4, u'0') + " - " +
                                   diario.Le(1)->Provisorio() + " (PROVISORIO)",
                               "</ae>PEDIDO: " + diario.Le(2)->Provisorio() + " (PROVISORIO)",
                               "</ae>PEDIDO: " + diario.Le(3)->Provisorio() + " (PROVISORIO)"}));
    }
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join('|').toStdString();

    servidor.Inicia();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return banco.Valor("select count(*) from entregacontingencia") == "3"; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !caixa.EmContingencia(); }, 10000));
    EXPECT_EQ(banco.Valor("select count(*) from pedido where Estatistica='S'"), "3");
    EXPECT_EQ(banco.Valor("select count(*) from pedidoitens"), "4");
    EXPECT_EQ(janela.lblMensagem->text(), "CAIXA LIVRE");
    EXPECT_TRUE(janela.lblConexao->text().startsWith("Vendas em contingência enviadas"))
        << janela.lblConexao->text().toStdString();
    digita("7891234567895");  // online again
    EXPECT_EQ(banco.Valor("select count(*) from pedido"), "4");
}

}  // namespace

namespace {

// Tests against a server of their own, stopped to make the outage.
class GavetaSemServidor : public ComServidorProprio {
protected:
    void SetUp() override {
        AtualizaEsquema(banco.conexao());
        banco.ExecutaScript(
            "insert into cadparametros (versao, RecebeCaixa) values ('1', 'S');\n"
            "insert into cadparametos (codfilial, CodCliConsumidor, ControlaCaixa) values (1, 1, "
            "'S');\n"
            "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
            "insert into cadusuario (codusur, login, status) values (7, 'CAIXA', 'S');\n"
            "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D');\n"
            "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque) values (123, "
            "'FEIJAO 1KG', 'UN', 8.99, '7891234567895', 50);\n");
        banco.conexao().TempoLimiteConexaoSegundos = 2;
    }
    static void prepara(TfrmPdvLumiraP& janela) {
        Caixa& caixa = janela.caixa();
        caixa.Sessao = {"CAIXA", "7", "3", "1"};
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    }
    // A register started online, its login's drawer step answered with `fundo` (nothing: Esc).
    void iniciaComServidor(std::optional<Dinheiro> fundo) {
        DialogosRoteirizados dialogos;
        TfrmPdvLumiraP janela(banco.conexao(), dialogos);
        prepara(janela);
        janela.IniciaContingencia(retrato, diario);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return RetratoLocal(retrato).Le().feitoEm.isValid(); }, 20000));
        janela.Gaveta().MostraAbertura = [&] {
            ++fundosPedidos;
            return fundo;
        };
        janela.Gaveta().AposLogin();
    }
    // A register restarted without the server; the float typed is 80,00.
    void reiniciaSemServidor(const std::function<void(TfrmPdvLumiraP&)>& depois = {}) {
        DialogosRoteirizados dialogos;
        TfrmPdvLumiraP janela(banco.conexao(), dialogos);
        prepara(janela);
        janela.IniciaContingencia(retrato, diario);
        ASSERT_TRUE(janela.caixa().EntraSemServidor())
            << dialogos.Mensagens().join('|').toStdString();
        janela.Gaveta().MostraAbertura = [&] {
            ++fundosPedidos;
            return std::optional<Dinheiro>(Dinheiro::DeTexto("80"));
        };
        janela.Gaveta().AposLogin();
        if (depois) {
            depois(janela);
        }
    }

    QTemporaryDir pasta;
    const QString retrato = pasta.filePath("retrato.sqlite");
    const QString diario = pasta.filePath("contingencia.sqlite");
    int fundosPedidos = 0;
};

// A register whose drawer was opened online, restarted while the server does not answer: the
// journal knows the drawer is open, so no float is asked again and selling goes on; a drop is
// kept for the server, and the status line counts it with the sales waiting.
TEST_F(GavetaSemServidor, ARegisterRestartedDuringAnOutageKeepsItsDrawerOpen) {
    iniciaComServidor(Dinheiro::DeTexto("150"));
    ASSERT_EQ(banco.Valor("select concat_ws('|', codcaixa, fundo) from caixaturno"), "3|150.00");
    para();
    reiniciaSemServidor([](TfrmPdvLumiraP& janela) {
        EXPECT_FALSE(janela.Gaveta().MotivoFechado());
        janela.Gaveta().MostraMovimento = [](bool, const GavetaDaJanela::ConfereValor&) {
            return std::optional<std::pair<Dinheiro, QString>>({Dinheiro::DeTexto("40"), "COFRE"});
        };
        janela.Gaveta().Sangria();
        janela.caixa().MostraPendentes(0, 0, 0, false);
        EXPECT_TRUE(janela.caixa().Tela.lblConexao.startsWith("1 movimento(s) de caixa a enviar"))
            << janela.caixa().Tela.lblConexao.toStdString();
    });
    EXPECT_EQ(fundosPedidos, 1) << "the float asked again of a drawer open on the server";
}

// A drop whose COMMIT was done and whose reply was cut: the register keeps it in the journal under
// the key it had, prints its slip, tells the cashier it need not be repeated, and its delivery
// finds the key done: one drop in the books.
TEST_F(GavetaSemServidor, ADropWhoseCommitReplyIsCutIsBookedOnce) {
    DialogosRoteirizados dialogos;
    TfrmPdvLumiraP janela(banco.conexao(), dialogos);
    prepara(janela);
    janela.IniciaContingencia(retrato, diario);
    janela.Gaveta().MostraAbertura = [] {
        return std::optional<Dinheiro>(Dinheiro::DeTexto("150"));
    };
    janela.Gaveta().AposLogin();
    janela.Gaveta().MostraMovimento = [](bool, const GavetaDaJanela::ConfereValor&) {
        return std::optional<std::pair<Dinheiro, QString>>({Dinheiro::DeTexto("100"), "COFRE"});
    };
    banco.CortaRespostaDoProximoCommit();
    janela.Gaveta().Sangria();
    EXPECT_TRUE(dialogos.Mensagens().contains(
        "Sem conexão com o servidor de dados: a sangria ficou guardada neste computador e vai ao "
        "servidor quando ele responder, uma vez só. Não é preciso repetir."))
        << dialogos.Mensagens().join('|').toStdString();
    DiarioLocal& journal = janela.caixa().contingencia->Diario();
    ASSERT_EQ(journal.GavetaPendente().size(), 1);
    EXPECT_EQ(banco.Valor("select count(*) from caixamovimento"), "1") << "the COMMIT was done";
    EXPECT_EQ(EntregaGaveta(banco.conexao(), journal, 1), 0);
    EXPECT_EQ(banco.Valor("select group_concat(valor) from caixamovimento"), "100.00");
    EXPECT_TRUE(journal.GavetaPendente().isEmpty());
}

// A drawer closed at the last contact, opened without the server, and the register restarted
// again without the server: the opening in the journal keeps it open, no float asked again.
TEST_F(GavetaSemServidor, ADrawerOpenedWithoutTheServerIsNotOpenedAgainAfterARestart) {
    iniciaComServidor(std::nullopt);  // Esc at the opening: closed, said to the journal
    ASSERT_EQ(fundosPedidos, 1);
    para();
    int aberturas = -1;
    reiniciaSemServidor();
    ASSERT_EQ(fundosPedidos, 2) << "the opening without the server";
    reiniciaSemServidor([&](TfrmPdvLumiraP& janela) {
        aberturas = 0;
        for (const auto& c : janela.caixa().contingencia->Diario().GavetaPendente()) {
            aberturas += c.tipo == QLatin1String("abre") ? 1 : 0;
        }
    });
    EXPECT_EQ(fundosPedidos, 2) << "the float asked again of a drawer opened in the journal";
    EXPECT_EQ(aberturas, 1) << "openings kept for the server";
}

}  // namespace
