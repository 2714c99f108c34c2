// The till's day against the real database: a session opened with its float, sales in every
// tender, cash drops and top-ups, the blind count, its differences, and what the paper says.
#include "turno/turno_caixa.h"
#include "locais/arquivo_sqlite.h"
#include "locais/diario_local.h"
#include "payment/fechamento_venda.h"
#include "payment/finalizacao_venda.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "turno/documentos_turno.h"
#include "turno/entrega_gaveta.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

namespace {

Dinheiro R(const char* texto) {
    return Dinheiro::DeTexto(QString::fromUtf8(texto));
}

std::string T(Dinheiro v) {
    return v.ParaTexto().toStdString();
}

// Register 3 of branch 1 with cash control on (limit 5,00), and the shop's currencies.
class TurnoTest : public testing::Test {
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
    // A sale of the cheese paid with `dinheiro` in cash.
    void vendeEmDinheiro(const char* dinheiro) {
        pagoEmDinheiro = R(dinheiro);
        caixa.Tela.EditNum15 = "1";
        caixa.Tela.Edit1 = "1";
        caixa.AchaProd();
        FechamentoVenda(caixa).EncerrarVenda1Click();
        ASSERT_FALSE(caixa.Estado.CupomAberto) << dialogos.Mensagens().join('|').toStdString();
    }
    MovimentoCaixa movimento(char tipo, const char* valor, const char* motivo) {
        return {tipo, R(valor), QString::fromUtf8(motivo), QStringLiteral("CAIXA"), agora()};
    }
    static QDateTime agora() { return QDateTime::currentDateTime(); }
    QString v(const QString& sql) { return banco.Valor(sql); }

    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
    Dinheiro pagoEmDinheiro;
    TurnoCaixa turno{banco.conexao(), 1, 3};
};

// A shop whose database was not yet brought up to date after the package's upgrade (caixaturno
// without the machine that opened each session): the drawer opens, is read and sells as before.
TEST_F(TurnoTest, ADatabaseNotYetUpgradedKeepsItsDrawerWorking) {
    banco.ExecutaScript("alter table caixaturno drop column maquina;\n");
    const Turno t = turno.Abre(7, R("150"), agora().addSecs(-2));
    ASSERT_TRUE(turno.Aberto());
    EXPECT_EQ(turno.Aberto()->id, t.id);
    EXPECT_TRUE(turno.Aberto()->maquina.isEmpty());
    vendeEmDinheiro("50");
    EXPECT_EQ(T(turno.DinheiroEsperado(t)), "195,5");
}

// (a) 150,00 of float, a cash sale of 45,50 paid with 50,00, a drop of 100,00 and a top-up of
// 30,00: 125,50 expected and counted, no difference, in the rows and on paper.
TEST_F(TurnoTest, ADayThatReconcilesToTheCent) {
    EXPECT_TRUE(turno.LeParametros().controla);
    EXPECT_EQ(T(turno.LeParametros().limiteDiferenca), "5");
    ASSERT_FALSE(turno.Aberto());
    const Turno t = turno.Abre(7, R("150"), agora().addSecs(-2));
    EXPECT_FALSE(t.fundoAnterior) << "the register's first session";
    vendeEmDinheiro("50");
    turno.Movimenta(t, movimento('S', "100", "COFRE"), 7, "s-1");
    turno.Movimenta(t, movimento('S', "100", "COFRE"), 7, "s-1");  // the same, again: once
    turno.Movimenta(t, movimento('U', "30", "TROCO DO BANCO"), 7, "u-1");
    EXPECT_EQ(T(turno.DinheiroEsperado(t)), "125,5");

    const auto linhas = turno.Confere(t, {{"D", R("125,50")}, {"CC", R("0")}});
    EXPECT_EQ(T(TurnoCaixa::DiferencaTotal(linhas)), "0");
    turno.Fecha(t, linhas, R("150"), 7, std::nullopt, agora());
    EXPECT_EQ(v("select group_concat(concat_ws('|', tipo, esperado, ifnull(contado, '-'), "
                "ifnull(diferenca, '-')) order by tipo) from caixafechamento"),
              "CC|0.00|0.00|0.00,CD|0.00|0.00|0.00,CH|0.00|0.00|0.00,D|125.50|125.50|0.00");
    EXPECT_EQ(v("select concat_ws('|', fica_no_caixa, codusur_fechamento, "
                "ifnull(codusur_autorizou, '-')) from caixaturno"),
              "150.00|7|-");
    EXPECT_EQ(v("select count(*) from caixamovimento"), "2");
    EXPECT_FALSE(turno.Aberto());

    ResumoFechamento r{t, linhas, turno.Movimentos(t), R("150"), {1}, {}};
    const QStringList papel = RelatorioFechamento({"LOJA", "3", "CAIXA", agora()}, r, 48);
    EXPECT_TRUE(papel.contains("</ae>DIFERENCA" + QString(48 - 13, u'.') + "0,00"))
        << papel.join('\n').toStdString();
    EXPECT_TRUE(papel.contains("</ae>TOTAL CONTADO" + QString(48 - 19, u'.') + "125,50"));
    EXPECT_TRUE(papel.contains("</ae>VENDAS" + QString(48 - 7, u'.') + "1"));
}

// (b) 7,30 short: recorded and printed with its sign, never zeroed; beyond the limit of 5,00 a
// supervisor must release it. (e) A drop above the drawer is refused with what it holds.
TEST_F(TurnoTest, AShortageIsRecordedAsCountedAndADropAboveTheDrawerIsRefused) {
    const Turno t = turno.Abre(7, R("150"), agora().addSecs(-2));
    vendeEmDinheiro("50");  // 195,50 in the drawer
    try {
        turno.Movimenta(t, movimento('S', "195,51", "COFRE"), 7, "s-1");
        ADD_FAILURE() << "a drop above the drawer was taken";
    } catch (const ErroBanco& e) {
        EXPECT_EQ(e.Mensagem(),
                  "Sangria maior que o dinheiro do caixa: o caixa deve ter 195,50 em dinheiro.");
    }
    EXPECT_EQ(v("select count(*) from caixamovimento"), "0");
    EXPECT_THROW(turno.Movimenta(t, movimento('U', "0", "NADA"), 7, "u-0"), ErroBanco);

    const auto linhas = turno.Confere(t, {{"D", R("188,20")}});
    const Dinheiro diferenca = TurnoCaixa::DiferencaTotal(linhas);
    EXPECT_EQ(T(diferenca), "-7,3");
    EXPECT_TRUE(TurnoCaixa::PrecisaLiberacao(diferenca, turno.LeParametros().limiteDiferenca));
    EXPECT_FALSE(TurnoCaixa::PrecisaLiberacao(R("5"), R("5")));
    EXPECT_TRUE(TurnoCaixa::PrecisaLiberacao(R("5,01"), R("5")));
    turno.Fecha(t, linhas, R("100"), 7, 9, agora());
    EXPECT_EQ(v("select concat_ws('|', esperado, contado, diferenca) from caixafechamento where "
                "tipo='D'"),
              "195.50|188.20|-7.30");
    EXPECT_EQ(v("select codusur_autorizou from caixaturno"), "9");
    ResumoFechamento r{t, linhas, {}, R("100"), {1}, "GERENTE"};
    const QStringList papel = RelatorioFechamento({"LOJA", "3", "CAIXA", agora()}, r, 48);
    EXPECT_TRUE(papel.contains("</ae>  DIFERENCA" + QString(48 - 16, u'.') + "-7,30"))
        << papel.join('\n').toStdString();
    EXPECT_TRUE(papel.contains("</ae>DIFERENCA LIBERADA POR: GERENTE"));

    // A sale held in the journal for a person: listed apart with its amount.
    r.retidas = {{"C3-7 14/12 10:05", R("45,5")}};
    const QStringList comRetida = RelatorioFechamento({"LOJA", "3", "CAIXA", agora()}, r, 48);
    const auto pos =
        comRetida.indexOf("</ae>VENDAS RETIDAS (NAO ENTREGUES)" + QString(48 - 31, u'.') + "1");
    ASSERT_GE(pos, 0) << comRetida.join('\n').toStdString();
    EXPECT_EQ(comRetida.value(pos + 1),
              "</ae>  C3-7 14/12 10:05" + QString(48 - 18 - 5, u'.') + "45,50");

    // A sale a register stopped mid-sale left open: listed with what it holds so far.
    r.vendas.abertas = {{14, R("25,48")}};
    const QStringList comAberta = RelatorioFechamento({"LOJA", "3", "CAIXA", agora()}, r, 48);
    const auto aberta = comAberta.indexOf("</ae>VENDAS EM ABERTO" + QString(48 - 17, u'.') + "1");
    ASSERT_GE(aberta, 0) << comAberta.join('\n').toStdString();
    EXPECT_EQ(comAberta.value(aberta + 1),
              "</ae>  PEDIDO 0014" + QString(48 - 13 - 5, u'.') + "25,48");
}

// (c) The next session opened with 60,00 when 150,00 was left: -90,00 at the opening, said
// once; the cash expected starts from what was counted.
TEST_F(TurnoTest, TheOpeningDifferenceIsCountedOnce) {
    const Turno primeiro = turno.Abre(7, R("150"), agora().addSecs(-5));
    turno.Fecha(primeiro, turno.Confere(primeiro, {{"D", R("150")}}), R("150"), 7, std::nullopt,
                agora().addSecs(-3));
    const Turno t = turno.Abre(7, R("60"), agora().addSecs(-2));
    ASSERT_TRUE(t.fundoAnterior);
    EXPECT_EQ(T(*t.fundoAnterior), "150");
    EXPECT_EQ(T(turno.DinheiroEsperado(t)), "60");
    const auto linhas = turno.Confere(t, {{"D", R("60")}});
    EXPECT_EQ(T(TurnoCaixa::DiferencaTotal(linhas)), "0") << "not counted again at the closing";
    ResumoFechamento r{t, linhas, {}, R("60"), {}, {}};
    const QStringList papel = RelatorioFechamento({"LOJA", "3", "CAIXA", agora()}, r, 48);
    EXPECT_TRUE(papel.contains("</ae>DIFERENCA NA ABERTURA" + QString(48 - 27, u'.') + "-90,00"))
        << papel.join('\n').toStdString();
    EXPECT_THROW(turno.Abre(7, R("10"), agora()), ErroBanco) << "one open session a register";
}

// (d) A return paid back by card is no cash difference; PIX is shown, not counted; another
// register's sale is not this session's.
TEST_F(TurnoTest, EachTenderCountsOnItsOwnAndOnlyThisRegistersSales) {
    const Turno t = turno.Abre(7, R("100"), agora().addSecs(-2));
    const QString hoje = agora().toString("yyyy-MM-dd"), hora = agora().toString("HH:mm:ss");
    banco.ExecutaScript(
        QString("insert into pedido (numped, dtpedido, hrpedido, Estatistica, vltotal) values "
                "(900, '%1', '%2', 'S', -20), (901, '%1', '%2', 'S', 12), (902, '%1', '%2', 'S', "
                "99);\n"
                "insert into contasreceber (numped, codcaixa, moeda, vlliq) values (900, 3, 2, "
                "-20), (901, 3, 4, 12), (902, 5, 1, 99);\n"
                "insert into cadformapag (numped, codmoeda, valor) values (900, 2, -20), (901, "
                "4, 12), (902, 1, 99);\n")
            .arg(hoje, hora));
    const auto linhas = turno.Confere(t, {{"D", R("100")}, {"CC", R("-20")}});
    EXPECT_EQ(T(TurnoCaixa::DiferencaTotal(linhas)), "0");
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[0].tipo, "D");
    EXPECT_EQ(T(linhas[0].esperado), "100") << "register 5's cash sale is not this drawer's";
    EXPECT_EQ(T(linhas[1].esperado), "-20");
    EXPECT_EQ(linhas[4].tipo, "PX");
    EXPECT_EQ(T(linhas[4].esperado), "12");
    EXPECT_FALSE(linhas[4].contado);
    EXPECT_EQ(turno.VendasDoTurno(t).finalizadas, 2);
}

// A sale rung up and cancelled (F2) and an item taken back (F7) leave the register's record and
// reach the closing report; the session's sales end at its closing, so a reprint made after
// later sales counts what the closing counted, and says it is a reprint.
TEST_F(TurnoTest, TheClosingCountsWhatWasCancelledAndEndsAtItsClosing) {
    const Turno t = turno.Abre(7, R("100"), agora().addSecs(-120));
    caixa.Tela.EditNum15 = "2";
    caixa.Tela.Edit1 = "1";
    caixa.AchaProd();
    const QString cancelada = caixa.Estado.NumPedAtual;
    dialogos.RespondeSim();
    caixa.CancelarCupom1Click();
    ASSERT_FALSE(caixa.Estado.CupomAberto);
    caixa.Tela.EditNum15 = "1";
    caixa.Tela.Edit1 = "1";
    caixa.AchaProd();
    caixa.CancelarltimoItem1Click();
    vendeEmDinheiro("50");
    vendeEmDinheiro("50");
    EXPECT_EQ(v("select count(*) from pedido where numped = " + cancelada), "0")
        << "the back office's rows of a cancelled sale are deleted";
    EXPECT_EQ(v("select group_concat(concat_ws('|', numped = " + cancelada +
                ", tipo, ifnull(descricao, '-'), qt, valor, codusur, codcaixa) order by idcancel)"
                " from vendacancelada"),
              "1|V|-|1|91.00|7|3,1|S|QUEIJO|2|91.00|7|3,0|I|QUEIJO|1|45.50|7|3");

    const QDateTime fechamento = agora().addSecs(1);
    turno.Fecha(t, turno.Confere(t, {{"D", R("191")}}), R("100"), 7, std::nullopt, fechamento);
    const TurnoCaixa::Vendas contadas{2, 1, R("91"), 1, R("45,5")};
    const auto fechado = turno.UltimoFechado();
    ASSERT_TRUE(fechado);
    EXPECT_EQ(turno.VendasDoTurno(fechado->turno), contadas);
    // A later session's sale of this register, an hour on.
    const QDateTime depois = agora().addSecs(3600);
    banco.ExecutaScript(QString("insert into pedido (numped, dtpedido, hrpedido, Estatistica) "
                                "values (990, '%1', '%2', 'S');\n"
                                "insert into contasreceber (numped, codcaixa, moeda, vlliq) "
                                "values (990, 3, 1, 10);\n"
                                "insert into cadformapag (numped, codmoeda, valor) values (990, "
                                "1, 10);\n")
                            .arg(depois.toString("yyyy-MM-dd"), depois.toString("HH:mm:ss")));
    EXPECT_EQ(turno.VendasDoTurno(turno.UltimoFechado()->turno), contadas)
        << "a reprint counts the session, not the days after it";

    CabecalhoTurno c{"LOJA", "3", "CAIXA", fechamento};
    c.reimpressao = true;
    const ResumoFechamento r{fechado->turno,       fechado->linhas, {},
                             fechado->ficaNoCaixa, contadas,        {}};
    const QStringList papel = RelatorioFechamento(c, r, 48);
    EXPECT_EQ(papel.mid(3, 4), (QStringList{"</ce>LOJA", "</ce>FECHAMENTO DE CAIXA",
                                            "</ce>REIMPRESSÃO", "</linha_simples>"}));
    const auto pos = papel.indexOf("</ae>VENDAS" + QString(48 - 7, u'.') + "2");
    ASSERT_GE(pos, 0) << papel.join('\n').toStdString();
    EXPECT_EQ(papel.mid(pos + 1, 4),
              (QStringList{"</ae>VENDAS CANCELADAS" + QString(48 - 18, u'.') + "1",
                           "</ae>  VALOR" + QString(48 - 12, u'.') + "91,00",
                           "</ae>ITENS CANCELADOS" + QString(48 - 17, u'.') + "1",
                           "</ae>  VALOR" + QString(48 - 12, u'.') + "45,50"}));
}

// The last sale of a session, its closing and the next opening within one second: the sale is
// the closed session's alone, never expected again in the next drawer.
TEST_F(TurnoTest, TheLastSaleOfASessionIsNotExpectedAgainInTheNextOneOpenedInTheSameSecond) {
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
        << "the previous session's sale is not expected again in the new drawer";
    const auto fechado = turno.UltimoFechado();
    ASSERT_TRUE(fechado);
    EXPECT_EQ(turno.VendasDoTurno(fechado->turno).finalizadas, 1);
    Turno bFechada = b;
    bFechada.fechadoEm = t0.addSecs(3600);
    EXPECT_EQ(turno.VendasDoTurno(bFechada).finalizadas, 0)
        << "one sale on the reports of one session only";
}

// Each count compared is recorded: a recount is the second, and the first one's shortage stands.
TEST_F(TurnoTest, AFirstCountsShortageStandsAgainstARecountWithinTheLimit) {
    const QDateTime agora = QDateTime::currentDateTime();
    const Turno a = turno.Abre(7, R("100"), agora.addSecs(-600));
    const auto primeira = turno.Confere(a, {{"D", R("0")}});
    EXPECT_EQ(turno.RegistraContagem(a, primeira, agora), 1);
    const auto segunda = turno.Confere(a, {{"D", R("100")}});
    EXPECT_EQ(turno.RegistraContagem(a, segunda, agora), 2);
    EXPECT_EQ(T(*turno.DiferencaDaPrimeiraContagem(a)), "-100");
}

// The difference a closing stands for: the first count's when only it needed a release.
TEST(DiferencaDoFechamento, ARecountNeverUndoesTheFirstCountsRelease) {
    const struct {
        std::optional<Dinheiro> primeira;
        const char* recontagem;
        const char* liberada;
    } casos[] = {
        {R("-20"), "0", "-20"},      // found short, recounted right: the shortage stands
        {R("-20"), "-7", "-7"},      // the recount needs the release too: its own
        {R("-3"), "0", "0"},         // the first within the limit: nothing stands against it
        {R("8"), "-3", "8"},         // an excess stands as well
        {std::nullopt, "-7", "-7"},  // nothing compared before
    };
    for (const auto& c : casos) {
        EXPECT_EQ(T(TurnoCaixa::DiferencaDoFechamento(c.primeira, R(c.recontagem), R("5"))),
                  T(R(c.liberada)))
            << c.recontagem;
    }
}

// 20,00 short at the first count, the recount right: the report prints the recount's 0,00 with
// the first count's -20,00 beside it, and that -20,00 as the difference the supervisor released,
// on the closing and on its reprint.
TEST_F(TurnoTest, TheReleasedFirstCountIsPrintedBesideTheRecount) {
    const Turno t = turno.Abre(7, R("150"), agora().addSecs(-2));
    turno.RegistraContagem(t, turno.Confere(t, {{"D", R("130")}}), agora());
    const auto recontagem = turno.Confere(t, {{"D", R("150")}});
    turno.RegistraContagem(t, recontagem, agora());
    banco.ExecutaScript(
        "insert into cadusuario (codusur, login, status) values (9, 'GERENTE', "
        "'S');\n");
    turno.Fecha(t, recontagem, R("150"), 7, 9, agora());
    const auto fechado = turno.UltimoFechado();
    ASSERT_TRUE(fechado && fechado->diferencaPrimeiraContagem);
    EXPECT_EQ(T(*fechado->diferencaPrimeiraContagem), "-20");
    const Dinheiro liberada = TurnoCaixa::DiferencaDoFechamento(
        fechado->diferencaPrimeiraContagem, TurnoCaixa::DiferencaTotal(fechado->linhas), R("5"));
    const ResumoFechamento r{fechado->turno,
                             fechado->linhas,
                             {},
                             fechado->ficaNoCaixa,
                             {},
                             fechado->supervisor,
                             {},
                             fechado->diferencaPrimeiraContagem,
                             liberada};
    const QStringList papel = RelatorioFechamento({"LOJA", "3", "CAIXA", agora()}, r, 48);
    auto linha = [](const char* rotulo, const char* valor) {
        return "</ae>" + QString::fromUtf8(rotulo) +
               QString(48 - int(strlen(rotulo) + strlen(valor)), u'.') + valor;
    };
    const auto totais = papel.indexOf(linha("TOTAL CONTADO", "150,00"));
    ASSERT_GE(totais, 0) << papel.join('\n').toStdString();
    EXPECT_EQ(
        papel.mid(totais + 1, 3),
        (QStringList{linha("DIFERENCA", "0,00"), linha("DIFERENCA NA PRIMEIRA CONTAGEM", "-20,00"),
                     linha("FICA NO CAIXA", "150,00")}));
    const auto liberacao = papel.indexOf(linha("DIFERENCA LIBERADA", "-20,00"));
    ASSERT_GE(liberacao, 0) << papel.join('\n').toStdString();
    EXPECT_EQ(papel.value(liberacao + 1), "</ae>DIFERENCA LIBERADA POR: GERENTE");

    // A closing whose count was its first prints its difference once.
    ResumoFechamento semRecontagem = r;
    semRecontagem.diferencaPrimeiraContagem = R("0");
    EXPECT_FALSE(RelatorioFechamento({"LOJA", "3", "CAIXA", agora()}, semRecontagem, 48)
                     .join('\n')
                     .contains("PRIMEIRA CONTAGEM"));
}

// (h) A connection cut inside the closing's transaction: nothing of it stays, and the cashier's
// next F9 closes once; (g) two windows closing the same drawer: one closing, the other told.
TEST_F(TurnoTest, ADrawerIsClosedOnceWhateverHappens) {
    const Turno t = turno.Abre(7, R("100"), agora().addSecs(-2));
    const auto linhas = turno.Confere(t, {{"D", R("100")}});
    const auto cortada = banco.MataConexaoAntesDe("update caixaturno set fechado_em");
    EXPECT_THROW(turno.Fecha(t, linhas, R("100"), 7, std::nullopt, agora()), ErroBanco);
    EXPECT_TRUE(*cortada);
    EXPECT_EQ(v("select count(*) from caixafechamento"), "0") << "nothing of the cut closing";
    ASSERT_TRUE(turno.Aberto());
    turno.Fecha(t, linhas, R("100"), 7, std::nullopt, agora());  // the cashier's F9 again
    EXPECT_EQ(v("select count(*) from caixafechamento"), "4");

    Conexao outra;
    ServidorTeste::Atual().Configura(outra, banco.Nome());
    outra.Connect();
    TurnoCaixa outroCaixa(outra, 1, 3);
    try {
        outroCaixa.Fecha(t, linhas, R("100"), 7, std::nullopt, agora());
        ADD_FAILURE() << "closed twice";
    } catch (const ErroBanco& e) {
        EXPECT_EQ(e.Mensagem(), "O caixa foi fechado.");
    }
    EXPECT_EQ(v("select count(*) from caixafechamento"), "4");
    EXPECT_EQ(v("select count(*) from caixaturno where fechado_em is not null"), "1");
}

// (f) Without the server: the opening and a drop kept in the journal, delivered once with the
// till's time and key to the register's session; a drop with no session to go to waits.
TEST_F(TurnoTest, TheDrawersJournalIsDeliveredOnceWithTheTillsTime) {
    QTemporaryDir pasta;
    DiarioLocal diario(pasta.filePath("contingencia.sqlite"));
    diario.DefineAutor({"7", "CAIXA", "3"});
    diario.RegistraGaveta("S", {{"valor", "10"}, {"motivo", "COFRE"}});
    EXPECT_EQ(EntregaGaveta(banco.conexao(), diario, 1), 1) << "no session yet: it waits";
    EXPECT_EQ(v("select count(*) from caixamovimento"), "0");

    DiarioLocal outro(pasta.filePath("outro.sqlite"));
    outro.DefineAutor({"7", "CAIXA", "3"});
    outro.RegistraGaveta("abre", {{"valor", "80"}});
    outro.RegistraGaveta("S", {{"valor", "90"}, {"motivo", "COFRE"}});  // above: taken as done
    outro.RegistraGaveta("U", {{"valor", "5,50"}, {"motivo", "MOEDAS"}});
    const QDateTime aberturaNoCaixa = outro.GavetaPendente().first().feitoEm;
    EXPECT_EQ(EntregaGaveta(banco.conexao(), outro, 1), 0);
    EXPECT_EQ(EntregaGaveta(banco.conexao(), outro, 1), 0);  // again: nothing more
    EXPECT_EQ(v("select concat_ws('|', codcaixa, codusur, fundo, aberto_em) from caixaturno"),
              "3|7|80.00|" + aberturaNoCaixa.toString("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(v("select group_concat(concat_ws('|', tipo, valor, motivo) order by idmov) from "
                "caixamovimento"),
              "S|90.00|COFRE,U|5.50|MOEDAS");
    EXPECT_EQ(EntregaGaveta(banco.conexao(), diario, 1), 0) << "the first journal's drop now";
    EXPECT_EQ(v("select count(*) from caixamovimento"), "3");

    // An opening typed offline while the server had the drawer open: the session stays.
    DiarioLocal terceiro(pasta.filePath("terceiro.sqlite"));
    terceiro.DefineAutor({"7", "CAIXA", "3"});
    terceiro.RegistraGaveta("abre", {{"valor", "50"}});
    QStringList avisos;
    EXPECT_EQ(EntregaGaveta(banco.conexao(), terceiro, 1, &avisos), 0);
    EXPECT_EQ(v("select concat(count(*), '|', max(fundo)) from caixaturno"), "1|80.00");
    EXPECT_EQ(avisos, QStringList{"A abertura do caixa 3 feita sem o servidor (fundo de 50) não "
                                  "foi registrada: o caixa já estava aberto no servidor. Confira "
                                  "a gaveta com o supervisor."})
        << "the float typed is not dropped without the cashier being told";
}

// Two machines on register number 3: the other one has its session open on the server; this
// machine, without the server, opened its own drawer (its float) and took a drop out of it. The
// opening is not registered (told to the cashier); the drop, from a drawer that is not the
// other machine's, must not be booked into the other machine's session, whose closing would
// then count money that never left its drawer.
TEST_F(TurnoTest, ADropMadeOfflineOnThisMachineIsNotBookedIntoAnotherMachinesSession) {
    TurnoCaixa outraMaquina(banco.conexao(), 1, 3, QStringLiteral("MAQUINA-A"));
    outraMaquina.Abre(7, R("200"), agora().addSecs(-600));
    ASSERT_EQ(v("select maquina from caixaturno"), "MAQUINA-A");
    QTemporaryDir pasta;
    DiarioLocal diario(pasta.filePath("contingencia.sqlite"));
    diario.DefineAutor({"7", "CAIXA", "3"});
    diario.RegistraGaveta("abre", {{"valor", "80"}});
    diario.RegistraGaveta("S", {{"valor", "50"}, {"motivo", "COFRE"}});
    QStringList avisos;
    EntregaGaveta(banco.conexao(), diario, 1, &avisos);
    EXPECT_EQ(v("select count(*) from caixamovimento"), "0")
        << "this machine's drop booked into MAQUINA-A's session: "
        << v("select concat_ws('|', m.tipo, m.valor, t.maquina) from caixamovimento m join "
             "caixaturno t on t.idturno = m.idturno")
               .toStdString();
}

// A journal restored from a backup taken before a drop was delivered, then continued with a new
// drop: the new one has a key of its own (never a row number the restore hands out again), so it
// is delivered, and nothing delivered before is doubled.
TEST_F(TurnoTest, ARestoredJournalNeitherLosesNorDoublesADrop) {
    turno.Abre(7, R("500"), agora().addSecs(-60));
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("contingencia.sqlite");
    const QString copia = pasta.filePath("copia.sqlite");
    {
        DiarioLocal diario(caminho);
        diario.DefineAutor({"7", "CAIXA", "3"});
        diario.RegistraGaveta("U", {{"valor", "5"}, {"motivo", "MOEDAS"}});
    }
    ASSERT_TRUE(QFile::copy(caminho, copia));  // the backup, mid-day
    {
        DiarioLocal diario(caminho);
        diario.DefineAutor({"7", "CAIXA", "3"});
        diario.RegistraGaveta("S", {{"valor", "100"}, {"motivo", "COFRE"}});
        EXPECT_EQ(EntregaGaveta(banco.conexao(), diario, 1), 0);
    }
    ASSERT_TRUE(QFile::remove(caminho));
    ASSERT_TRUE(QFile::copy(copia, caminho));  // restored
    DiarioLocal restaurado(caminho);
    restaurado.DefineAutor({"7", "CAIXA", "3"});
    restaurado.RegistraGaveta("S", {{"valor", "400"}, {"motivo", "COFRE"}});
    EXPECT_EQ(EntregaGaveta(banco.conexao(), restaurado, 1), 0);
    EXPECT_EQ(v("select group_concat(concat(tipo, valor) order by idmov) from caixamovimento"),
              "U5.00,S100.00,S400.00");
}

// An opening delivered, its session closed since, and the journal restored from a backup taken
// before the delivery: delivered again, it opens no second session, whether its row has a key of
// its own or was written before the keys (and delivered by a version that recorded none).
TEST_F(TurnoTest, ARestoredOpeningAlreadyDeliveredOpensNoSecondSession) {
    for (const bool semChave : {true, false}) {
        SCOPED_TRACE(semChave ? "without a key of its own" : "with its key");
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath("contingencia.sqlite");
        auto diarioExecuta = [&](const char* sql) {
            ArquivoSqlite arquivo(caminho);
            QSqlDatabase b = arquivo.Banco();
            ArquivoSqlite::Executa(b, QString::fromLatin1(sql));
        };
        {
            DiarioLocal diario(caminho);
            diario.DefineAutor({"7", "CAIXA", "3"});
            diario.RegistraGaveta("abre", {{"valor", semChave ? "90" : "80"}});
        }
        if (semChave) {
            diarioExecuta("update gaveta set chave = null");
        }
        {
            DiarioLocal diario(caminho);
            EXPECT_EQ(EntregaGaveta(banco.conexao(), diario, 1), 0);
        }
        if (semChave) {
            banco.ExecutaScript("delete from comandofeito;\n");
        }
        const auto aberto = turno.Aberto();
        ASSERT_TRUE(aberto);
        turno.Fecha(*aberto, {}, Dinheiro(), 7, std::nullopt, agora().addSecs(2));
        const QString antes = v("select count(*) from caixaturno");
        diarioExecuta("update gaveta set entregue = 0");  // the backup restored
        {
            DiarioLocal diario(caminho);
            EXPECT_EQ(EntregaGaveta(banco.conexao(), diario, 1), 0);
        }
        EXPECT_EQ(v("select count(*) from caixaturno"), antes);
        EXPECT_FALSE(turno.Aberto());
    }
}

// A journal of another machine (a disk cloned, a copy brought over) delivers no drawer command
// until a person says it is this register's.
TEST_F(TurnoTest, AnotherMachinesJournalDeliversNoDrawerCommand) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("contingencia.sqlite");
    {
        DiarioLocal diario(caminho);
        diario.DefineAutor({"7", "CAIXA", "3"});
        diario.RegistraGaveta("abre", {{"valor", "80"}});
        diario.RegistraGaveta("S", {{"valor", "30"}, {"motivo", "COFRE"}});
    }
    {
        ArquivoSqlite arquivo(caminho);
        QSqlDatabase banco = arquivo.Banco();
        ArquivoSqlite::Executa(banco, "update diario set maquina = 'outra-maquina'");
    }
    DiarioLocal copiado(caminho);
    EXPECT_EQ(EntregaGaveta(banco.conexao(), copiado, 1), 2);
    EXPECT_EQ(v("select count(*) from caixaturno"), "0");
    EXPECT_EQ(v("select count(*) from caixamovimento"), "0");
    copiado.Adota();
    EXPECT_EQ(EntregaGaveta(banco.conexao(), copiado, 1), 0);
    EXPECT_EQ(v("select concat(count(*), max(fundo)) from caixaturno"), "180.00");
}

// An opening and a closing whose COMMIT was done and whose reply was lost: run again under the
// same key, each is known as done, and nothing is written twice.
TEST_F(TurnoTest, AnOpeningAndAClosingWhoseRepliesWereLostAreDoneOnce) {
    banco.CortaRespostaDoProximoCommit();
    EXPECT_THROW(turno.Abre(7, R("150"), agora().addSecs(-60), "abre-1"), ErroBanco);
    const Turno t = turno.Abre(7, R("150"), agora().addSecs(-60), "abre-1");
    EXPECT_EQ(v("select concat(count(*), '|', fundo) from caixaturno"), "1|150.00");
    EXPECT_TRUE(turno.Feito("abre-1"));

    const auto linhas = turno.Confere(t, {{"D", R("150")}});
    banco.CortaRespostaDoProximoCommit();
    EXPECT_THROW(turno.Fecha(t, linhas, R("150"), 7, std::nullopt, agora(), "fecha-1"), ErroBanco);
    EXPECT_TRUE(turno.Feito("fecha-1"));
    EXPECT_NO_THROW(turno.Fecha(t, linhas, R("150"), 7, std::nullopt, agora(), "fecha-1"));
    EXPECT_EQ(v("select count(*) from caixafechamento where tipo = 'D'"), "1");
    EXPECT_THROW(turno.Fecha(t, linhas, R("150"), 7, std::nullopt, agora(), "fecha-2"), ErroBanco)
        << "another closing of a closed drawer";
}

TEST(DocumentosTurno, TheSlipOfADropHasItsAmountReasonAndASignature) {
    const QStringList papel =
        ComprovanteMovimento({"LOJA", "3", "CAIXA", QDateTime(QDate(2026, 12, 14), QTime(10, 30))},
                             {'S', Dinheiro::DeTexto("100"), "COFRE", "CAIXA", {}}, 48);
    EXPECT_TRUE(papel.contains("</ce>SANGRIA"));
    EXPECT_TRUE(papel.contains("</ae>VALOR" + QString(48 - 11, u'.') + "100,00"));
    EXPECT_TRUE(papel.contains("</ae>MOTIVO: COFRE"));
    EXPECT_TRUE(papel.contains("</ae>DATA: 14/12/2026 10:30:00"));
    EXPECT_TRUE(papel.contains("</ce>ASSINATURA"));
    EXPECT_EQ(papel.last(), "</abre_gaveta>");
}

}  // namespace
