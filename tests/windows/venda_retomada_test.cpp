// A register killed with a sale open comes back, after the login, with that sale: online from the
// shop database (its own, not another register's), offline from its journal. The cashier finishes
// it or cancels it, both customer displays show it, and no float is asked of an open drawer.
#include "cliente/lado_do_cliente.h"
#include "locais/diario_local.h"
#include "locais/retrato_local.h"
#include "payment/finalizacao_venda.h"
#include "payment/pagamento.h"
#include "servidor/atualizacao_esquema.h"
#include "support/com_servidor_proprio.h"
#include "support/dialogos_roteirizados.h"
#include "turno/entrega_gaveta.h"
#include "turno/turno_caixa.h"
#include "windows/pdv_lumira_p.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the customer's side was told, as the pole display and the customer's screen are told it.
struct VistaGravada : VistaDoCliente {
    std::vector<MomentoDaVenda> momentos;
    void Mostra(const MomentoDaVenda& m) override { momentos.push_back(m); }
    const MomentoDaVenda& ultimo() const { return momentos.back(); }
};

class VendaRetomada : public ComServidorProprio {
protected:
    void SetUp() override {
        AtualizaEsquema(banco.conexao());
        banco.ExecutaScript(
            "insert into cadparametros (versao, RecebeCaixa) values ('1', 'S');\n"
            "insert into cadparametos (codfilial, CodCliConsumidor, ControlaCaixa) values (1, 1, "
            "'S');\n"
            "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
            "insert into cadusuario (codusur, login, status) values (7, 'CAIXA', 'S'), (8, "
            "'MARIA', 'S');\n"
            "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D');\n"
            "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque) values (123, "
            "'ACUCAR', 'UN', 9.98, '7891234567895', 50), (124, 'CAFE', 'UN', 15.5, "
            "'7896000000026', 50);\n");
        banco.conexao().TempoLimiteConexaoSegundos = 2;
    }
    // One run of the register's program: the sale window and the login's steps as the program
    // takes them (contingency with its journal and the sale left open, the drawer), the customer's
    // side, the window shown. Paid in cash at F9; nothing printed.
    struct Registro {
        // `roteiro` scripts the answers the login's steps need.
        Registro(VendaRetomada& t, bool semServidor,
                 const SessaoOperador& sessao = {"CAIXA", "7", "3", "1"},
                 const std::function<void(DialogosRoteirizados&)>& roteiro = {},
                 const std::function<void(TfrmPdvLumiraP&)>& antesDoLogin = {})
            : janela(t.banco.conexao(), dialogos) {
            if (roteiro) {
                roteiro(dialogos);
            }
            Caixa& caixa = janela.caixa();
            caixa.Sessao = sessao;
            caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
            caixa.EntrouSemServidor = semServidor;
            caixa.ImprimirCupomNoFiscal = [] {};
            caixa.MostraDescEspecial = [this, &caixa] {
                Pagamento pagamento(dialogos);
                FinalizacaoVenda finalizacao(caixa, pagamento);
                pagamento.DefineValorPedido(Dinheiro::DeTexto(caixa.Tela.lblTotal));
                pagamento.Tela.edtDinheiro = pagamento.Tela.edtVlLiq;
                pagamento.Alterado(Pagamento::Campo::Dinheiro);
                dialogos.RespondeSim();
                caixa.Estado.VendaFinalizada = finalizacao.btnFinalizarClick({});
            };
            janela.Gaveta().MostraAbertura = [&t] {
                ++t.fundosPedidos;
                return t.fundo;
            };
            janela.Cliente().Adiciona(&vista);
            if (antesDoLogin) {
                antesDoLogin(janela);
            }
            iniciada = janela.IniciaContingencia(t.retrato, t.diario);
            janela.Gaveta().AposLogin();
            janela.show();
        }
        ~Registro() { janela.Cliente().Retira(&vista); }
        void digita(const QString& codigo) {
            QTest::keyClicks(janela.Edit1, codigo);
            QTest::keyClick(janela.Edit1, Qt::Key_Return);
        }
        void tecla(int tecla) { QTest::keyClick(janela.Edit1, Qt::Key(tecla)); }
        QString mensagens() const { return dialogos.Mensagens().join('|'); }

        DialogosRoteirizados dialogos;
        VistaGravada vista;
        TfrmPdvLumiraP janela;
        bool iniciada = false;
    };

    // The sale taken up, as the cashier's screen and the customer's side show it.
    static void confereTomada(Registro& r, const QString& numero, const char* total,
                              const char* mensagem) {
        EXPECT_TRUE(r.janela.caixa().Estado.CupomAberto);
        EXPECT_EQ(r.janela.lblCOO->text(), numero);
        EXPECT_EQ(r.janela.lblTotal->text(), total);
        EXPECT_EQ(r.janela.lblMensagem->text(), mensagem);
        ASSERT_FALSE(r.vista.momentos.empty());
        EXPECT_EQ(r.vista.ultimo().total, Dinheiro::DeTexto(total));
    }
    // One more item rung into it (on the customer's side too), then F9: finished.
    static void maisUmEEncerra(Registro& r, const QString& codigo, const char* total) {
        const QString numero = r.janela.caixa().Estado.NumPedAtual;
        r.digita(codigo);
        EXPECT_EQ(r.janela.caixa().Estado.NumPedAtual, numero);
        EXPECT_EQ(r.vista.ultimo().tipo, MomentoDaVenda::Tipo::Item);
        EXPECT_EQ(r.vista.ultimo().total, Dinheiro::DeTexto(total));
        r.tecla(Qt::Key_F9);
        EXPECT_FALSE(r.janela.caixa().Estado.CupomAberto) << r.mensagens().toStdString();
    }

    // The first run of the day, online: the drawer opened with its float, the local copy made.
    void primeiroDia() {
        Registro r(*this, false);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return RetratoLocal(retrato).Le().feitoEm.isValid(); }, 20000));
        ASSERT_EQ(fundosPedidos, 1);
    }

    // A run of register 3 that rings `codigos` and is killed with the sale open: its number.
    QString deixaAberta(bool semServidor, const QStringList& codigos) {
        Registro r(*this, semServidor);
        EXPECT_TRUE(r.iniciada) << r.mensagens().toStdString();
        for (const QString& codigo : codigos) {
            r.digita(codigo);
        }
        EXPECT_TRUE(r.janela.caixa().Estado.CupomAberto) << r.mensagens().toStdString();
        return r.janela.caixa().Estado.NumPedAtual;
    }

    QString v(const QString& sql) { return banco.Valor(sql); }

    QTemporaryDir pasta;
    const QString retrato = pasta.filePath("retrato.sqlite");
    const QString diario = pasta.filePath("contingencia.sqlite");
    int fundosPedidos = 0;
    std::optional<Dinheiro> fundo = Dinheiro::DeTexto("100");  // typed at the drawer's opening
};

// Online: the register killed with two items rung up; another register has a sale open too. The
// register started again (another operator) shows its own sale, with its items on the customer's
// side; the cashier rings one more and finishes it. The next start finds nothing open.
TEST_F(VendaRetomada, OnlineTheRegistersOwnOpenSaleComesBackAndIsFinished) {
    primeiroDia();
    const QString numped = deixaAberta(false, {"7891234567895", "7896000000026"});
    {
        Registro outro(*this, false, {"MARIA", "8", "4", "1"});
        outro.digita("7891234567895");
        ASSERT_NE(outro.janela.caixa().Estado.NumPedAtual, numped);
    }  // the other register's sale stays open
    ASSERT_EQ(fundosPedidos, 2) << "the other register's float";
    // Another operator at register 3: with the sale taken up, the drawer stays the first one's
    // session (no closing offered at the login).
    Registro r(*this, false, {"MARIA", "8", "3", "1"});
    confereTomada(r, numped, "25,48", "VENDA");
    EXPECT_EQ(r.janela.caixa().Itens.Itens().size(), 2u);
    EXPECT_EQ(fundosPedidos, 2) << "the float asked again of an open drawer";
    maisUmEEncerra(r, "7891234567895", "35,46");
    EXPECT_EQ(v("select concat_ws('|', pedido.Estatistica, count(*)) from pedido join pedidoitens "
                "using "
                "(numped) where numped=" +
                numped),
              "S|3");
    EXPECT_EQ(r.vista.ultimo().tipo, MomentoDaVenda::Tipo::Obrigado);

    Registro depois(*this, false);
    EXPECT_FALSE(depois.janela.caixa().Estado.CupomAberto);
    EXPECT_EQ(depois.janela.lblMensagem->text(), "CAIXA LIVRE");
    EXPECT_EQ(fundosPedidos, 2);
}

// Online again: the sale taken up is cancelled with F2: its stock back, recorded as a cancelled
// sale. Until then the drawer's closing report lists it as open.
TEST_F(VendaRetomada, OnlineASaleTakenUpIsCancelledAndUntilThenListedOpen) {
    primeiroDia();
    const QString numped = deixaAberta(false, {"7896000000026"});
    TurnoCaixa turno(banco.conexao(), 1, 3);
    const std::vector<std::pair<qint64, Dinheiro>> abertas{
        {numped.toLongLong(), Dinheiro::DeTexto("15,50")}};
    EXPECT_EQ(turno.VendasDoTurno(*turno.Aberto()).abertas, abertas);
    EXPECT_EQ(v("select qtestoque from cadprod where codprod=124"), "49");

    Registro r(*this, false);
    ASSERT_EQ(r.janela.caixa().Estado.NumPedAtual, numped);
    r.dialogos.RespondeSim();
    r.tecla(Qt::Key_F2);
    EXPECT_TRUE(r.dialogos.Mensagens().contains("Venda cancelada com sucesso"))
        << r.mensagens().toStdString();
    EXPECT_FALSE(r.janela.caixa().Estado.CupomAberto);
    EXPECT_EQ(v("select qtestoque from cadprod where codprod=124"), "50");
    EXPECT_EQ(v("select count(*) from vendacancelada where tipo='V' and numped=" + numped), "1");
    EXPECT_TRUE(turno.VendasDoTurno(*turno.Aberto()).abertas.empty());
}

// Offline: the server down, a scan opens a sale in contingency and the register is killed; started
// again without the server (offline login), the sale is the open one, with its provisional number,
// item and total, on the customer's side too; the next scan goes into it, F9 finishes it, no float
// is asked. Started again online, nothing open is painted: the sale is delivered once.
TEST_F(VendaRetomada, OfflineTheJournalsOpenSaleComesBackAndIsFinished) {
    primeiroDia();
    para();
    const QString provisorio = deixaAberta(true, {"7891234567895"});
    ASSERT_TRUE(provisorio.startsWith("C3-")) << provisorio.toStdString();
    {
        Registro r(*this, true);
        ASSERT_TRUE(r.iniciada) << r.mensagens().toStdString();
        confereTomada(r, provisorio, "9,98", "CONTINGÊNCIA");
        EXPECT_EQ(fundosPedidos, 1) << "the float asked again of an open drawer";
        maisUmEEncerra(r, "7896000000026", "25,48");
        EXPECT_FALSE(DiarioLocal(diario).VendaAberta());
    }
    inicia();
    Registro r(*this, false);
    EXPECT_TRUE(r.dialogos.Mensagens().isEmpty()) << r.mensagens().toStdString();
    EXPECT_FALSE(r.janela.caixa().Estado.CupomAberto);
    EXPECT_EQ(r.janela.lblMensagem->text(), "CAIXA LIVRE");
    EXPECT_EQ(fundosPedidos, 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return v("select count(*) from entregacontingencia") == "1"; }, 30000));
    EXPECT_EQ(v("select concat_ws('|', count(*), sum(vlliq)) from pedidoitens"), "2|25.48");
    r.digita("7891234567895");  // a new sale, online, its first item on the customer's side
    EXPECT_EQ(r.vista.ultimo().tipo, MomentoDaVenda::Tipo::Item);
    EXPECT_EQ(r.vista.ultimo().total, Dinheiro::DeTexto("9,98"));
}

// Online, a sale open on the server; the register killed and started again while the server does
// not answer (offline login): nothing to take up yet, the register free. Once the server answers,
// the sale it left open there is the open sale again, and is finished.
TEST_F(VendaRetomada, ASaleLeftOpenOnTheServerComesBackOnceTheServerAnswers) {
    primeiroDia();
    const QString numped = deixaAberta(false, {"7896000000026"});
    para();
    Registro r(*this, true);
    ASSERT_TRUE(r.iniciada) << r.mensagens().toStdString();
    EXPECT_FALSE(r.janela.caixa().Estado.CupomAberto);
    inicia();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.janela.caixa().Estado.CupomAberto; }, 30000));
    EXPECT_EQ(r.janela.caixa().Estado.NumPedAtual, numped);
    EXPECT_EQ(r.janela.lblTotal->text(), "15,50");
    EXPECT_EQ(r.janela.lblMensagem->text(), "VENDA");
    r.tecla(Qt::Key_F9);
    EXPECT_FALSE(r.janela.caixa().Estado.CupomAberto) << r.mensagens().toStdString();
    EXPECT_EQ(v("select Estatistica from pedido where numped=" + numped), "S");
}

// A sale opened online and carried into contingency, the register killed and started again while
// the server answers: the journal's sale comes back (its online number), the drawer is the
// server's (no float asked), and the server's copy of the sale is not taken up a second time.
TEST_F(VendaRetomada, ASaleCarriedIntoContingencyComesBackOnceWithTheServerUp) {
    primeiroDia();
    QString numped;
    {
        Registro r(*this, false);
        r.digita("7891234567895");
        numped = r.janela.caixa().Estado.NumPedAtual;
        para();
        r.digita("7896000000026");
        ASSERT_TRUE(r.janela.caixa().EmContingencia()) << r.mensagens().toStdString();
    }
    inicia();
    Registro r(*this, false);
    EXPECT_TRUE(r.dialogos.Mensagens().isEmpty()) << r.mensagens().toStdString();
    EXPECT_TRUE(r.janela.caixa().Estado.CupomAberto);
    EXPECT_EQ(r.janela.caixa().Estado.NumPedAtual, numped);
    EXPECT_EQ(r.janela.lblTotal->text(), "25,48");
    EXPECT_EQ(fundosPedidos, 1);
    EXPECT_FALSE(r.janela.Gaveta().MotivoFechado());
    r.tecla(Qt::Key_F9);
    EXPECT_FALSE(r.janela.caixa().Estado.CupomAberto) << r.mensagens().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return v("select Estatistica from pedido where numped=" + numped) == "S"; }, 30000));
    EXPECT_EQ(v("select count(*) from pedidoitens where numped=" + numped), "2");
    EXPECT_EQ(v("select count(*) from pedido"), "1");
}

// The day begun without the server: the drawer opened in the journal, a sale open there, the
// register killed; the server back and the opening delivered (the server's session open). Started
// again online, the journal's sale comes back and the drawer is the server's: no float asked again
// (a second opening would be refused by the server).
TEST_F(VendaRetomada, ADrawerOpenedOfflineIsNotOpenedAgainWhenTheSaleComesBackOnline) {
    fundo.reset();
    primeiroDia();  // Esc at the opening: the drawer closed, as the journal last knew it
    fundo = Dinheiro::DeTexto("100");
    para();
    {
        Registro r(*this, true);
        ASSERT_EQ(fundosPedidos, 2);
        r.digita("7891234567895");
        ASSERT_TRUE(r.janela.caixa().Estado.CupomAberto);
    }
    inicia();
    {
        DiarioLocal journal(diario);
        ASSERT_EQ(EntregaGaveta(banco.conexao(), journal, 1), 0);
    }
    ASSERT_EQ(v("select count(*) from caixaturno where fechado_em is null"), "1");
    Registro r(*this, false);
    EXPECT_TRUE(r.dialogos.Mensagens().isEmpty()) << r.mensagens().toStdString();
    EXPECT_EQ(fundosPedidos, 2) << "the float asked again of the drawer open on the server";
    EXPECT_TRUE(r.janela.caixa().Estado.CupomAberto);
    EXPECT_EQ(r.janela.lblTotal->text(), "9,98");
    r.tecla(Qt::Key_F9);
    EXPECT_FALSE(r.janela.caixa().Estado.CupomAberto) << r.mensagens().toStdString();
    EXPECT_EQ(v("select count(*) from caixaturno"), "1");
}

// The register started again with its sale taken up, and another operator at the login closes
// the drawer the first one left open (the login offers it): the closing goes through with the
// sale still on the screen, and F9 then finishes it into no drawer session at all (its money on
// no closing report). Ctrl+F refuses a closing with a sale open; the login's closing must not
// leave a taken-up sale to be paid with the drawer closed.
TEST_F(VendaRetomada, AClosingOfferedAtTheLoginLeavesNoTakenUpSaleToBePaidIntoNoSession) {
    primeiroDia();
    const QString numped = deixaAberta(false, {"7896000000026"});
    Registro r(
        *this, false, {"MARIA", "8", "3", "1"}, [](DialogosRoteirizados& d) { d.RespondeSim(); },
        [](TfrmPdvLumiraP& janela) {
            GavetaDaJanela& g = janela.Gaveta();
            g.MostraFechamento = [](const auto& confere, const auto&) {
                return std::optional(GavetaDaJanela::Contagem{
                    confere({{"D", Dinheiro::DeTexto("100")}}), Dinheiro::DeTexto("100")});
            };
            g.MostraLiberacao = [&janela](const QString&) {
                janela.caixa().Estado.CodSupervisorLiberacao = "8";
                janela.caixa().Estado.LoginSupervisorLiberacao = "MARIA";
                return true;
            };
        });
    ASSERT_EQ(r.janela.caixa().Estado.NumPedAtual, numped) << r.mensagens().toStdString();
    const bool fechado = v("select count(*) from caixaturno where fechado_em is null") == "0";
    r.tecla(Qt::Key_F9);
    const bool paga = v("select Estatistica from pedido where numped=" + numped) == "S";
    EXPECT_FALSE(fechado && paga)
        << "drawer closed with the taken-up sale open, then the sale paid with no session open: "
        << v("select concat_ws('|', count(*), coalesce(sum(vltotal), 0)) from contasreceber where "
             "numped=" +
             numped)
               .toStdString()
        << " received, sessions open: "
        << v("select count(*) from caixaturno where fechado_em is null").toStdString() << "; "
        << r.mensagens().toStdString();
}

// A sale taken up while the drawer has no session (closed meanwhile from another machine, the
// float left for later): F9 says the drawer is closed and the sale waits, paid into no session.
TEST_F(VendaRetomada, ASaleTakenUpIsNotPaidWhileTheDrawerIsClosed) {
    primeiroDia();
    const QString numped = deixaAberta(false, {"7896000000026"});
    banco.ExecutaScript("update caixaturno set fechado_em = now();\n");
    fundo.reset();  // Esc at the float
    Registro r(*this, false);
    ASSERT_EQ(r.janela.caixa().Estado.NumPedAtual, numped);
    r.tecla(Qt::Key_F9);
    EXPECT_TRUE(r.janela.caixa().Estado.CupomAberto);
    EXPECT_TRUE(r.dialogos.Mensagens().contains(
        "O caixa está fechado: faça a abertura de caixa (o fundo de troco) para vender."))
        << r.mensagens().toStdString();
    EXPECT_EQ(v("select coalesce(Estatistica, '') from pedido where numped=" + numped), "");
}

// Offline the register is the operator's (the login's register), as it is online: MARIA, of
// register 4, starts on the machine where CAIXA (register 3) left a journal sale open, and does
// not take it up (paid into her drawer, it would be opened on one register and paid into
// another's); CAIXA, back at register 3, does.
TEST_F(VendaRetomada, OfflineAnotherRegistersJournalSaleIsNotTakenUp) {
    primeiroDia();
    para();
    const QString provisorio = deixaAberta(true, {"7891234567895"});
    ASSERT_TRUE(provisorio.startsWith("C3-")) << provisorio.toStdString();
    {
        Registro r(*this, true, {"MARIA", "8", "4", "1"});
        ASSERT_TRUE(r.iniciada) << r.mensagens().toStdString();
        EXPECT_FALSE(r.janela.caixa().Estado.CupomAberto)
            << "register 4 took up register 3's sale " << r.janela.lblCOO->text().toStdString();
    }
    Registro r(*this, true);
    EXPECT_TRUE(r.janela.caixa().Estado.CupomAberto);
    EXPECT_EQ(r.janela.caixa().Estado.NumPedAtual, provisorio);
}

}  // namespace
