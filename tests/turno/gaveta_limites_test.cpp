// The drawer's edges as the till meets them: the receipt's tenders of an offline sale, sessions
// meeting in one second, a recount, and a drawer opened without the server across restarts.
#include "data/atualizacao_esquema.h"
#include "data/diario_local.h"
#include "data/retrato_local.h"
#include "documents/formas_da_venda.h"
#include "payment/fechamento_venda.h"
#include "payment/finalizacao_venda.h"
#include "selling/caixa.h"
#include "selling/contingencia_do_caixa.h"
#include "selling/estado_caixa.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/servidor_proprio.h"
#include "turno/turno_caixa.h"
#include "windows/pdv_lumira_p.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

Dinheiro R(const char* texto) {
    return Dinheiro::DeTexto(QString::fromUtf8(texto));
}

std::string T(Dinheiro v) {
    return v.ParaTexto().toStdString();
}

// 50,00 in cash and 50,00 on the card in 2 instalments, the receipt of a sale closed
// in contingency: the instalments belong under the card's line only, never under the cash.
TEST(ParcelasNoRecibo, TheCardsInstalmentsAreNotPrintedUnderACashLineOfTheSameAmount) {
    EstadoCaixa estado;
    estado.PagoDinheiro = R("50");
    estado.PagoCartaoCredito = R("50");
    estado.ParcelasCartao = {R("25"), R("25")};
    const std::vector<FormaDaVenda> formas = FormasDoEstado(estado);
    ASSERT_EQ(formas.size(), 2u);
    EXPECT_EQ(formas[0].rotulo, "DINHEIRO");
    EXPECT_TRUE(formas[0].parcelas.empty())
        << "the cash line prints \"" << DescreveParcelas(formas[0].parcelas).toStdString() << "\"";
    EXPECT_EQ(formas[1].rotulo, "CARTAO DE CREDITO");
    EXPECT_EQ(formas[1].parcelas.size(), 2u);
}

// Same for the debit card.
TEST(ParcelasNoRecibo, TheCardsInstalmentsAreNotPrintedUnderADebitLineOfTheSameAmount) {
    EstadoCaixa estado;
    estado.PagoDebito = R("30");
    estado.PagoCartaoCredito = R("30");
    estado.ParcelasCartao = {R("10"), R("10"), R("10")};
    const std::vector<FormaDaVenda> formas = FormasDoEstado(estado);
    ASSERT_EQ(formas.size(), 2u);
    EXPECT_EQ(formas[1].rotulo, "CARTAO DE DEBITO");
    EXPECT_TRUE(formas[1].parcelas.empty())
        << "the debit line prints \"" << DescreveParcelas(formas[1].parcelas).toStdString() << "\"";
}

// Register 3 of branch 1 with cash control on (limit 5,00), as the session's tests have it.
class LimitesDoTurno : public testing::Test {
protected:
    void SetUp() override {
        AtualizaEsquema(banco.conexao());
        banco.ExecutaScript(
            "insert into cadparametros (versao, RecebeCaixa) values ('1', 'S');\n"
            "insert into cadparametos (codfilial, CodCliConsumidor, ControlaCaixa, "
            "LimiteDiferencaCaixa) values (1, 1, 'S', 5);\n"
            "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
            "insert into cadusuario (codusur, login, status) values (7, 'CAIXA', 'S');\n"
            "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D'), (2, "
            "'CARTAO', 'CC'), (3, 'DEBITO', 'CD'), (4, 'PIX', 'PX');\n"
            "insert into cadprod (codprod, descricao, und, punit, pcusto, qtestoque) values (1, "
            "'QUEIJO', 'UN', 45.50, 30, 100);\n");
        caixa.Sessao = {"CAIXA", "7", "3", "1"};
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa.MostraDescEspecial = [this] {
            Pagamento p(dialogos);
            FinalizacaoVenda finalizacao(caixa, p);
            p.DefineValorPedido(Dinheiro::DeTexto(caixa.Tela.lblTotal));
            p.Tela.edtDinheiro = pagoEmDinheiro;
            p.Alterado(Pagamento::Campo::Dinheiro);
            dialogos.RespondeSim();
            if (!finalizacao.btnFinalizarClick({})) {
                caixa.Estado.VendaFinalizada = false;
            }
        };
    }
    void vendeEmDinheiro(const char* dinheiro) {
        pagoEmDinheiro = R(dinheiro);
        caixa.Tela.EditNum15 = "1";
        caixa.Tela.Edit1 = "1";
        caixa.AchaProd();
        FechamentoVenda(caixa).EncerrarVenda1Click();
        ASSERT_FALSE(caixa.Estado.CupomAberto) << dialogos.Mensagens().join('|').toStdString();
    }
    QString v(const QString& sql) { return banco.Valor(sql); }

    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
    Dinheiro pagoEmDinheiro;
    TurnoCaixa turno{banco.conexao(), 1, 3};
};

// the last sale of a session, the closing and the next opening within one second
// (a closing and an opening the till's clock puts in the same second): the sale's cash is expected
// again in the drawer of the next session, whose cashier is then short of it.
TEST_F(LimitesDoTurno, TheLastSaleOfASessionIsNotExpectedAgainInTheNextOneOpenedInTheSameSecond) {
    const QDateTime segundo =
        QDateTime(QDate::currentDate(), QTime::currentTime().addSecs(-60)).addMSecs(0);
    const QDateTime t0 =
        QDateTime(segundo.date(),
                  QTime(segundo.time().hour(), segundo.time().minute(), segundo.time().second()));
    const Turno a = turno.Abre(7, R("100"), t0.addSecs(-600));
    caixa.MomentoRegistrado = t0.addMSecs(100);
    vendeEmDinheiro("45,50");
    EXPECT_EQ(T(turno.DinheiroEsperado(a)), "145,5");
    turno.Fecha(a, turno.Confere(a, {{"D", R("145,50")}}), R("0"), 7, std::nullopt,
                t0.addMSecs(800));
    const Turno b = turno.Abre(7, R("100"), t0.addMSecs(900));
    EXPECT_EQ(T(turno.DinheiroEsperado(b)), "100")
        << "the previous session's sale is expected again in the new drawer";
    const auto fechado = turno.UltimoFechado();
    ASSERT_TRUE(fechado);
    EXPECT_EQ(turno.VendasDoTurno(fechado->turno).finalizadas, 1);
    Turno bFechada = b;
    bFechada.fechadoEm = t0.addSecs(3600);
    EXPECT_EQ(turno.VendasDoTurno(bFechada).finalizadas, 0)
        << "one sale counted on the reports of two sessions";
}

// a cash drop's books and the first count are kept; a recount of the first count is
// compared against the expected amounts of the time of the recount. The cashier who is short
// 100,00 at the first count has a supervisor's release asked; the rule holds.
TEST_F(LimitesDoTurno, AFirstCountsShortageStandsAgainstARecountWithinTheLimit) {
    const QDateTime agora = QDateTime::currentDateTime();
    const Turno a = turno.Abre(7, R("100"), agora.addSecs(-600));
    const auto primeira = turno.Confere(a, {{"D", R("0")}});
    EXPECT_EQ(turno.RegistraContagem(a, primeira, agora), 1);
    const auto segunda = turno.Confere(a, {{"D", R("100")}});
    EXPECT_EQ(turno.RegistraContagem(a, segunda, agora), 2);
    EXPECT_EQ(T(*turno.DiferencaDaPrimeiraContagem(a)), "-100");
}

// Tests against a server of their own, stopped to make the outage.
class GavetaSemServidor : public testing::Test {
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
    // The server back, for the test database to be dropped.
    void TearDown() override {
        if (parado) {
            servidor.Inicia();
        }
    }
    void para() {
        servidor.Para();
        parado = true;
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

    ServidorProprio servidor;
    BancoTeste banco{servidor.Dados()};
    QTemporaryDir pasta;
    const QString retrato = pasta.filePath("retrato.sqlite");
    const QString diario = pasta.filePath("contingencia.sqlite");
    int fundosPedidos = 0;
    bool parado = false;
};

// the drawer closed on the server at the last contact, opened without the server
// (its float kept in the journal), the register restarted again without the server: the float is
// asked again and a second opening is kept for the server.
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
