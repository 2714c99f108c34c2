// Selling through an outage, what the delivery meets: a sale the shop database refuses, held
// sales settled by a supervisor, a zone changed between deliveries, a closing whose reply was
// lost, a journal write cut half-way.
#include "contingencia_teste.h"
#include "turno/turno_caixa.h"

namespace {

// A sale the shop database no longer takes (its product was removed meanwhile) is left pending
// with the reason, nothing of it written; the next one is delivered.
TEST_F(ContingenciaTest, ARefusedSaleWaitsWithItsReasonAndTheNextGoesOn) {
    servidor.Para();
    caixa.vende("3");
    caixa.fecha();
    caixa.vende("1");
    caixa.fecha();
    servidor.Inicia();
    banco.conexao().Connect();
    banco.ExecutaScript("delete from cadprod where codprod = 3;\n");  // by the back office
    const EntregaContingencia::Resultado r = entrega();
    EXPECT_EQ(r.entregues, 1);
    ASSERT_EQ(r.recusas.size(), 1);
    EXPECT_TRUE(r.recusas.first().startsWith(provisorio(1) + ": o produto 3 não entrou na venda"))
        << r.recusas.first().toStdString();
    DiarioLocal diario(caminhoDiario);
    ASSERT_EQ(diario.Pendentes().size(), 1);
    EXPECT_EQ(diario.Pendentes().first().local, 1);
    EXPECT_FALSE(diario.Pendentes().first().erro.isEmpty());
    EXPECT_EQ(banco.Valor("select group_concat(codprod) from pedidoitens"), "1");
    EXPECT_EQ(banco.Valor("select count(*) from entregacontingencia"), "1");
}

}  // namespace

namespace {

// Two sales held for a person: one whose key the server holds for another sale (a conflict), one
// whose product the back office deleted. Each is shown with what it holds and why; a supervisor
// sends the first as a new sale and sets the second aside with a reason, both recorded on the
// server, never silently; the held sale set aside waits no more and is never delivered.
TEST_F(ContingenciaTest, HeldSalesAreSettledByASupervisorAndRecorded) {
    servidor.Para();
    caixa.vende("3");
    caixa.fecha();
    caixa.vende("2", "0,5");
    caixa.fecha();
    const QString primeira = provisorio(1), segunda = provisorio(2);
    servidor.Inicia();
    banco.conexao().Connect();
    {
        DiarioLocal diario(caminhoDiario);
        const DiarioLocal::Venda venda = *diario.Le(1);
        banco.ExecutaScript(
            QString("insert into entregacontingencia (diario, venda_local, aberta_em, digital, "
                    "provisorio, entregue_em, numped) values ('%1', 1, '%2', 'outra venda', "
                    "'%3', now(), 999);\n"
                    "delete from cadprod where codprod = 2;\n")
                .arg(diario.Chave(), venda.abertaEm.toString("yyyy-MM-dd HH:mm:ss.zzz"), primeira));
    }
    EntregaContingencia::Resultado r = entrega();
    EXPECT_EQ(r.entregues, 0);
    ASSERT_EQ(r.recusas.size(), 2) << r.recusas.join('|').toStdString();

    const auto retidas = contingencia.Retidas();
    ASSERT_EQ(retidas.size(), 2u);
    EXPECT_EQ(retidas[0].provisorio, primeira);
    EXPECT_EQ(retidas[0].operador, "CAIXA");
    EXPECT_EQ(retidas[0].itens, QStringList{"1 x CAFE"});
    EXPECT_EQ(retidas[0].total.ParaTexto(), "20");
    EXPECT_TRUE(retidas[0].motivo.startsWith("conflito: o pedido 999"))
        << retidas[0].motivo.toStdString();
    EXPECT_EQ(retidas[1].itens, QStringList{"0,5 x FEIJAO"});

    DiarioLocal diario(caminhoDiario);
    ResolucaoRetidas resolucao(banco.conexao(), diario, 3);
    EXPECT_THROW(resolucao.EntregaComoNova(retidas[0], {0, {}}), ErroBanco) << "a supervisor";
    EXPECT_THROW(resolucao.PoeDeLado(retidas[1], "  ", {9, "GERENTE"}), ErroBanco) << "a reason";
    // The conversation at the till (or a technician's terminal): the first sent as new, the
    // second set aside with its reason, each released by the supervisor.
    DialogosRoteirizados conversa;
    conversa.RespondeSim();  // the first as a new sale
    conversa.RespondeNao();  // the second not as new...
    conversa.RespondeSim();  // ...but set aside
    conversa.RespondeEntrada("FEIJAO DEVOLVIDO AO ESTOQUE");
    QStringList liberacoes;
    EXPECT_EQ(
        resolucao.Resolve(retidas, conversa,
                          [&](const QString& assunto) {
                              liberacoes << assunto;
                              return std::optional<ResolucaoRetidas::Supervisor>({9, "GERENTE"});
                          }),
        2);
    EXPECT_EQ(liberacoes, (QStringList{"venda retida " + primeira, "venda retida " + segunda}));
    EXPECT_TRUE(conversa.Exibidos().first().texto.startsWith("Venda " + primeira + " de "))
        << conversa.Exibidos().first().texto.toStdString();
    EXPECT_TRUE(conversa.Exibidos().first().texto.contains("Recusada pelo servidor: conflito"));
    EXPECT_EQ(banco.Valor("select group_concat(concat_ws('|', provisorio, acao, motivo, valor, "
                          "codsupervisor, codcaixa) order by id) from contingenciaresolvida"),
              primeira + "|N||20.00|9|3," + segunda + "|L|FEIJAO DEVOLVIDO AO ESTOQUE|4.25|9|3");

    r = entrega();
    EXPECT_EQ(r.entregues, 1) << r.recusas.join('|').toStdString();
    EXPECT_TRUE(r.recusas.isEmpty());
    DiarioLocal depois(caminhoDiario);
    EXPECT_TRUE(depois.Pendentes().isEmpty()) << "the one set aside waits no more";
    EXPECT_EQ(banco.Valor("select group_concat(pedidoitens.codprod) from pedido join pedidoitens "
                          "on pedidoitens.numped = pedido.numped where pedido.Estatistica = 'S'"),
              "3");
    EXPECT_EQ(depois.Le(2)->situacao, DiarioLocal::Situacao::PostaDeLado);
}

// The machine's zone for a while (restored after).
struct FusoHorario {
    explicit FusoHorario(const char* tz) : antes(qgetenv("TZ")) { muda(tz); }
    ~FusoHorario() { muda(antes.isEmpty() ? nullptr : antes.constData()); }
    static void muda(const char* tz) {
        tz ? qputenv("TZ", tz) : qunsetenv("TZ");
        tzset();
    }
    QByteArray antes;
};

// A delivery whose reply was lost, sent again after the machine's zone changed (summer time, a
// zone set right): the sale's journal times are instants, so it is known as delivered, not taken
// for a conflict, and nothing is written twice.
TEST_F(ContingenciaTest, ARedeliveryAfterAZoneChangeIsKnownAsDelivered) {
    FusoHorario saoPaulo("America/Sao_Paulo");
    twin.vende("1");
    twin.vende("3", "2");
    twin.fecha();
    servidor.Para();
    caixa.vende("1");
    caixa.vende("3", "2");
    caixa.fecha();
    ASSERT_EQ(caixa.caixa.Tela.lblMensagem, "CONTINGÊNCIA");
    servidor.Inicia();
    {
        DiarioLocal diario(caminhoDiario);
        EntregaContingencia entrega(banco.conexao(), diario, caixa.caixa.Sessao);
        banco.CortaRespostaDoProximoCommit();
        EXPECT_THROW(entrega.EntregaPendentes(), ErroBanco);
        EXPECT_EQ(diario.Pendentes().size(), 1);
    }
    FusoHorario toquio("Asia/Tokyo");
    const EntregaContingencia::Resultado r = entrega();
    EXPECT_EQ(r.entregues, 1);
    EXPECT_TRUE(r.recusas.isEmpty()) << r.recusas.join('|').toStdString();
    EXPECT_EQ(linhas(banco), linhas(gemeo));
}

// The closing committed, its reply lost as the server went away: the register closes the sale
// again in contingency, and the delivery finds it final with the same items and writes nothing.
TEST_F(ContingenciaTest, AClosingWhoseReplyWasLostIsNotDeliveredTwice) {
    for (Registro* r : {&twin, &caixa}) {
        r->vende("1");
        r->vende("3", "2");
    }
    twin.fecha();
    int confirmados = 0;
    banco.conexao().AposConfirmar = [&] {
        if (++confirmados == 2) {  // the discount spread, then the finishing
            banco.conexao().AposConfirmar = nullptr;
            servidor.Para();
            throw ErroBanco(banco.conexao().MensagemSemConexao(), 2013);
        }
    };
    caixa.fecha();
    EXPECT_EQ(caixa.caixa.Tela.lblMensagem, "CONTINGÊNCIA");
    EXPECT_FALSE(caixa.caixa.Estado.CupomAberto);

    const EntregaContingencia::Resultado r = entrega();
    EXPECT_EQ(r.entregues, 1);
    EXPECT_TRUE(r.recusas.isEmpty()) << r.recusas.join('|').toStdString();
    EXPECT_EQ(linhas(banco), linhas(gemeo));
}

}  // namespace

namespace {

// A journal step and the state it changes are one write: the closing's end command fails to reach
// the disk with the sale's new state, and the journal holds neither; the sale stays open on screen
// and in the journal, is closed again, and is delivered once.
TEST_F(ContingenciaTest, AClosingCutBetweenItsJournalWritesLeavesNeither) {
    twin.vende("1");
    twin.vende("3", "2");
    twin.fecha();
    servidor.Para();
    caixa.vende("1");
    caixa.vende("3", "2");
    diarioExecuta(  // a full disk at the second write
        "create trigger disco_cheio before update of situacao on venda when new.situacao = "
        "'encerrada' begin select raise(abort, 'disco cheio'); end");
    EXPECT_ANY_THROW(caixa.fecha());
    EXPECT_TRUE(caixa.caixa.Estado.CupomAberto);
    {
        DiarioLocal diario(caminhoDiario);
        ASSERT_TRUE(diario.VendaAberta());
        for (const DiarioLocal::Comando& c : diario.Comandos(diario.VendaAberta()->local)) {
            EXPECT_NE(c.tipo, "fecha");
        }
    }
    diarioExecuta("drop trigger disco_cheio");
    caixa.fecha();
    EXPECT_FALSE(caixa.caixa.Estado.CupomAberto);
    const EntregaContingencia::Resultado r = entrega();
    EXPECT_EQ(r.entregues, 1);
    EXPECT_TRUE(r.recusas.isEmpty()) << r.recusas.join('|').toStdString();
    EXPECT_EQ(linhas(banco), linhas(gemeo));
}

// A journal written by an earlier version, cut between the end command and the sale's state: the
// sale is taken as ended, not open, and an end command written twice (the cashier closed the sale
// that came back open) is delivered once.
TEST_F(ContingenciaTest, AnEndCommandWithoutItsStateOrWrittenTwiceIsDeliveredOnce) {
    for (Registro* r : {&twin, &caixa}) {
        if (r == &caixa) {
            servidor.Para();
        }
        r->vende("1", "2");
        r->fecha();
        r->vende("3");
        r->caixa.CancelarCupom1Click();
    }
    {
        DiarioLocal diario(caminhoDiario);
        const auto fecha = diario.Comandos(1).constLast();
        ASSERT_EQ(fecha.tipo, "fecha");
        diario.Registra(1, "fecha", fecha.dados);  // the closing again
        diario.Registra(2, "cancela_venda", {});
    }
    diarioExecuta("update venda set situacao = 'aberta'");
    DiarioLocal diario(caminhoDiario);
    EXPECT_FALSE(diario.VendaAberta());
    EXPECT_EQ(diario.Pendentes().size(), 2);
    const EntregaContingencia::Resultado r = entrega();
    EXPECT_EQ(r.entregues, 2);
    EXPECT_TRUE(r.recusas.isEmpty()) << r.recusas.join('|').toStdString();
    EXPECT_EQ(linhas(banco), linhas(gemeo));
}

// Any error of the shop database but an outage refuses that sale alone: the next is delivered,
// and the refused one waits, its reason in the journal and in the cashier's list.
TEST_F(ContingenciaTest, AnyRefusalButAnOutageHoldsBackOnlyItsSale) {
    servidor.Para();
    for (const char* codigo : {"3", "1"}) {
        caixa.vende(codigo);
        caixa.fecha();
    }
    servidor.Inicia();
    banco.conexao().Connect();
    banco.ExecutaScript(
        "create trigger recusa before insert on entregacontingencia for each row begin if "
        "new.venda_local = 1 then signal sqlstate '45000' set message_text = 'venda bloqueada "
        "pela retaguarda'; end if; end;\n");
    const EntregaContingencia::Resultado r = entrega();
    EXPECT_EQ(r.entregues, 1);
    ASSERT_EQ(r.recusas.size(), 1);
    EXPECT_TRUE(r.recusas.first().startsWith(provisorio(1) + ": "))
        << r.recusas.first().toStdString();
    EXPECT_TRUE(r.recusas.first().contains("venda bloqueada pela retaguarda"))
        << r.recusas.first().toStdString();
    EXPECT_EQ(banco.Valor("select group_concat(codprod) from pedidoitens"), "1");
    EXPECT_EQ(caixa.caixa.Pendentes(), 1);
    EXPECT_TRUE(contingencia.ResumoPendentes().startsWith(
        provisorio(1) + ": recusada pelo servidor: venda bloqueada pela retaguarda"))
        << contingencia.ResumoPendentes().toStdString();
    caixa.caixa.MostraPendentes(1, 1, 1);
    EXPECT_TRUE(
        caixa.caixa.Tela.lblConexao.startsWith("1 venda(s) a enviar (1 recusada(s): veja VENDAS EM "
                                               "CONTINGÊNCIA)"))
        << caixa.caixa.Tela.lblConexao.toStdString();
}

}  // namespace

namespace {

// F10 in contingency, with the server answering again before the register left it: the sale
// chosen is printed from the database, not the sale the register closed last in contingency.
TEST_F(ContingenciaTest, AReprintInContingencyPrintsTheSaleChosen) {
    caixa.vende("3");
    caixa.fecha();
    const QString real = banco.Valor("select max(numped) from pedido");
    servidor.Para();
    caixa.vende("1", "2");
    caixa.fecha();
    ASSERT_TRUE(caixa.caixa.EmContingencia());
    servidor.Inicia();
    caixa.caixa.Tela.lblCOO = real;  // as the reprint window chooses a sale
    caixa.caixa.Estado.NumPedAtual = "0";
    CupomNaoFiscal documento(caixa.caixa);
    documento.Query_Pedido();
    const QStringList cupom = documento.DocumentoImpressora(48);
    EXPECT_TRUE(cupom.contains("</ae>PEDIDO: " + real.rightJustified(4, '0')))
        << cupom.join('\n').toStdString();
    EXPECT_FALSE(cupom.join('\n').contains("PROVISORIO")) << cupom.join('\n').toStdString();
    EXPECT_TRUE(cupom.contains("</ae>000003 UN  CAFE")) << cupom.join('\n').toStdString();
}

}  // namespace

namespace {

// An item rung at delivery on a sale begun online takes the number after the highest the sale has,
// as online: an item cancelled before the outage leaves its number unused.
TEST_F(ContingenciaTest, ItemsRungAtDeliveryAreNumberedAsOnline) {
    auto antes = [](Registro& r) {
        r.vende("1");
        r.vende("3");
        r.operador.linha = "1";
        r.caixa.CancelaItem1Click();
    };
    auto depois = [](Registro& r) {
        r.vende("2");
        r.fecha();
    };
    antes(twin);
    depois(twin);
    antes(caixa);
    servidor.Para();
    depois(caixa);
    EXPECT_EQ(entrega().entregues, 1);
    EXPECT_EQ(gemeo.Valor("select group_concat(numitem order by numitem) from pedidoitens"), "2,3");
    EXPECT_EQ(linhas(banco), linhas(gemeo));
}

}  // namespace

namespace {

// A journal restored from a backup numbers its new sales again: a new sale under a number already
// delivered is delivered as the new sale it is; a sale continued from a backup taken while it was
// open, differently or exactly as before (the next customer's same items and cash), is a
// conflict, said and never counted as delivered.
TEST_F(ContingenciaTest, ARestoredJournalLosesNoSaleAndDeliversNoneTwice) {
    const QString copiaVazia = pasta.filePath("copia-vazia.sqlite");
    const QString copiaNaVenda = pasta.filePath("copia-na-venda.sqlite");
    const QString outraCopiaNaVenda = pasta.filePath("outra-copia-na-venda.sqlite");
    servidor.Para();
    caixa.vende("1");
    diarioExecuta("vacuum into '" + copiaNaVenda + "'");  // sale 1 open with one item
    diarioExecuta("vacuum into '" + outraCopiaNaVenda + "'");
    caixa.vende("3");
    caixa.fecha();
    DiarioLocal(pasta.filePath("vazia.sqlite"));
    {
        ArquivoSqlite vazia(pasta.filePath("vazia.sqlite"));
        QSqlDatabase banco = vazia.Banco();
        ArquivoSqlite::Executa(banco, "vacuum into '" + copiaVazia + "'");
    }
    ASSERT_EQ(entrega().entregues, 1);

    auto vendeNaCopia = [&](const QString& copia, const QString& codigo) {
        servidor.Para();
        Contingencia restaurada{retrato, copia};
        Registro r{banco.conexao()};
        r.caixa.contingencia = &restaurada;
        if (!r.caixa.RetomaVendaEmContingencia()) {
            r.vende(codigo);  // enters contingency
        } else {
            r.vende(codigo);
        }
        r.fecha();
        EXPECT_TRUE(r.operador.mensagens.isEmpty()) << r.operador.mensagens.join('|').toStdString();
        servidor.Inicia();
        DiarioLocal diario(copia);
        return EntregaContingencia(banco.conexao(), diario, r.caixa.Sessao).EntregaPendentes();
    };
    const EntregaContingencia::Resultado nova = vendeNaCopia(copiaVazia, "2");
    EXPECT_EQ(nova.entregues, 1);
    EXPECT_TRUE(nova.recusas.isEmpty()) << nova.recusas.join('|').toStdString();
    EXPECT_EQ(banco.Valor("select count(*) from pedido where Estatistica='S'"), "2");
    EXPECT_EQ(banco.Valor("select group_concat(codprod order by codprod) from pedidoitens"),
              "1,2,3");

    const EntregaContingencia::Resultado conflito = vendeNaCopia(copiaNaVenda, "2");
    EXPECT_EQ(conflito.entregues, 0);
    ASSERT_EQ(conflito.recusas.size(), 1);
    EXPECT_TRUE(conflito.recusas.first().startsWith(provisorio(1) + ": conflito: o pedido "))
        << conflito.recusas.first().toStdString();
    EXPECT_EQ(banco.Valor("select count(*) from pedido"), "2");
    EXPECT_EQ(DiarioLocal(copiaNaVenda).Pendentes().size(), 1);

    const EntregaContingencia::Resultado igual = vendeNaCopia(outraCopiaNaVenda, "3");
    EXPECT_EQ(igual.entregues, 0);
    ASSERT_EQ(igual.recusas.size(), 1);
    EXPECT_TRUE(igual.recusas.first().startsWith(provisorio(1) + ": conflito: o pedido "))
        << igual.recusas.first().toStdString();
    EXPECT_EQ(DiarioLocal(outraCopiaNaVenda).Pendentes().size(), 1) << "the money waits, seen";
}

// A delivery key of the earliest layout (no opening time, no fingerprint) names a local number
// alone: a sale is delivered under it only when the sale it names is this one.
TEST_F(ContingenciaTest, AKeyOfTheEarliestLayoutIsCheckedAgainstTheSalesRows) {
    servidor.Para();
    caixa.vende("1");
    caixa.fecha();
    servidor.Inicia();
    banco.conexao().ReconectaSePerdida();
    const QString chave = DiarioLocal(caminhoDiario).Chave();
    banco.ExecutaScript(
        "insert into entregacontingencia (diario, venda_local, numped, entregue_em) values ('" +
        chave + "', 1, 999, now());\n");
    EntregaContingencia::Resultado r = entrega();
    EXPECT_EQ(r.entregues, 0);
    ASSERT_EQ(r.recusas.size(), 1);
    EXPECT_TRUE(r.recusas.first().startsWith(provisorio(1) + ": conflito: o pedido 999"))
        << r.recusas.first().toStdString();

    // The key of this very sale, delivered by a version that wrote no fingerprint.
    banco.ExecutaScript("delete from entregacontingencia;\n");
    ASSERT_EQ(entrega().entregues, 1);
    banco.ExecutaScript(
        "update entregacontingencia set aberta_em=null, digital=null, provisorio=null;\n");
    diarioExecuta("update venda set situacao='encerrada', numped=null");
    r = entrega();
    EXPECT_EQ(r.entregues, 1) << r.recusas.join('|').toStdString();
    EXPECT_EQ(banco.Valor("select count(*) from pedido"), "1") << "delivered once";
}

// A journal that finds itself on another machine than the one it was made on delivers nothing
// until a person takes it as this register's.
TEST_F(ContingenciaTest, AJournalFromAnotherMachineWaitsForAPerson) {
    servidor.Para();
    caixa.vende("1");
    caixa.fecha();
    diarioExecuta("update diario set maquina = 'outra-maquina'");
    const EntregaContingencia::Resultado r = entrega();
    EXPECT_TRUE(r.outraMaquina);
    EXPECT_EQ(r.entregues, 0);
    EXPECT_EQ(banco.Valor("select count(*) from pedido"), "0");
    DiarioLocal diario(caminhoDiario);
    EXPECT_TRUE(diario.DeOutraMaquina());
    EXPECT_TRUE(contingencia.AdotaDiarioSePedido(caixa.operador));  // the cashier says Yes
    EXPECT_FALSE(diario.DeOutraMaquina());
    EXPECT_EQ(EntregaContingencia(banco.conexao(), diario, caixa.caixa.Sessao)
                  .EntregaPendentes()
                  .entregues,
              1);
}

// A delivered sale is booked when, by whom and on which register it was sold, not when and by
// whom it was delivered: its date and time, its items' date, its receivables' billing day,
// operator and register, and the card instalments' due dates counted from the day of the sale.
TEST_F(ContingenciaTest, ADeliveredSaleIsBookedOnItsDayUnderItsCashier) {
    servidor.Para();
    caixa.vende("1", "3");
    caixa.fecha("20");  // 20 on the card in two instalments, the rest in cash
    diarioExecuta("update comando set feito_em = '2026-12-02T18:00:00.000'");
    diarioExecuta("update venda set aberta_em = '2026-12-02T17:59:00.000'");
    servidor.Inicia();
    DiarioLocal diario(caminhoDiario);
    const SessaoOperador entregador{"OUTRO", "9", "5", "1"};  // logged in the next day
    ASSERT_EQ(EntregaContingencia(banco.conexao(), diario, entregador).EntregaPendentes().entregues,
              1);
    EXPECT_EQ(banco.Valor("select concat_ws(' ', dtpedido, hrpedido, dtfatura) from pedido"),
              "2026-12-02 18:00:00 2026-12-02");
    EXPECT_EQ(banco.Valor("select group_concat(distinct dtpedido) from pedidoitens"), "2026-12-02");
    EXPECT_EQ(banco.Valor("select group_concat(distinct concat_ws(' ', dtfaturamento, codusur, "
                          "codcaixa)) from contasreceber"),
              "2026-12-02 7 3");
    EXPECT_EQ(banco.Valor("select group_concat(dtvencimento order by dtvencimento) from "
                          "contasreceber"),
              "2026-12-02,2027-01-02,2027-02-02");  // the card's two instalments, month by month
    EXPECT_EQ(banco.Valor("select concat_ws(' ', codcaixa, provisorio) from entregacontingencia"),
              "3 " + provisorio(1));
}

}  // namespace

namespace {

// The local copy is sold from only when it was made from the shop database and branch the
// register works on; an old one is said as contingency begins, and its age stays on the status
// line; a refresh that fails is said there too.
TEST_F(ContingenciaTest, TheCopyIsSoldFromOnlyWhenItIsThisShopsAndItsAgeIsShown) {
    const Conexao& c = banco.conexao();
    const QStringList servidores{c.Server};
    caixa.caixa.CopiaNaoAtualizada();
    EXPECT_TRUE(
        caixa.caixa.Tela.lblConexao.startsWith("Cópia local para contingência não atualizada às "));
    caixa.caixa.CopiaAtualizada();
    EXPECT_EQ(caixa.caixa.Tela.lblConexao, "");

    servidor.Para();
    for (const Contingencia::Origem& outra : {Contingencia::Origem{"outra_loja", servidores, 1},
                                              Contingencia::Origem{c.Database, {"192.0.2.1"}, 1},
                                              Contingencia::Origem{c.Database, servidores, 2}}) {
        contingencia.DefineOrigem(outra);
        EXPECT_THROW(caixa.vende("1"), ErroBanco) << outra.banco.toStdString();
        EXPECT_FALSE(caixa.caixa.EmContingencia());
    }
    contingencia.DefineOrigem({c.Database, {"192.0.2.1", c.Server}, 1});
    contingencia.HorasCopiaAntiga = 0;  // any copy is old
    caixa.vende("1");
    EXPECT_TRUE(caixa.caixa.EmContingencia());
    ASSERT_EQ(caixa.operador.mensagens.size(), 1);
    EXPECT_TRUE(
        caixa.operador.mensagens[0].startsWith("Vendendo em contingência com a cópia local de "))
        << caixa.operador.mensagens[0].toStdString();
    const QString copia =
        "cópia local de " + RetratoLocal(retrato).Le().feitoEm.toString("dd/MM HH:mm");
    EXPECT_EQ(caixa.caixa.Tela.lblConexao, "SEM CONEXÃO (" + c.Server + ") · " + copia);
    caixa.fecha();
    caixa.caixa.MostraPendentes(1, 0);
    EXPECT_EQ(caixa.caixa.Tela.lblConexao, "1 venda(s) a enviar · " + copia);
    servidor.Inicia();
}

}  // namespace

namespace {

// After a login without the server the register sells from the copy at once, and the sale is
// delivered under that operator; without a copy of this shop it says so and does not start.
TEST_F(ContingenciaTest, ARegisterStartedWithoutTheServerSellsAfterALocalLogin) {
    servidor.Para();
    contingencia.DefineOrigem({"outra_loja", {banco.conexao().Server}, 1});
    caixa.caixa.EntrouSemServidor = true;
    EXPECT_FALSE(caixa.caixa.EntraSemServidor());
    EXPECT_EQ(caixa.operador.mensagens.value(0),
              "Sem conexão com o servidor de dados e sem cópia local deste banco para vender em "
              "contingência.");
    contingencia.DefineOrigem({});
    ASSERT_TRUE(caixa.caixa.EntraSemServidor());
    EXPECT_EQ(caixa.caixa.Tela.lblMensagem, "CONTINGÊNCIA");
    caixa.vende("1", "2");
    caixa.fecha();
    EXPECT_EQ(caixa.operador.mensagens.size(), 1)
        << caixa.operador.mensagens.join('|').toStdString();
    EXPECT_EQ(entrega().entregues, 1);
    EXPECT_EQ(banco.Valor("select group_concat(concat_ws(' ', codusur, codcaixa)) from "
                          "contasreceber"),
              "7 3");
}

}  // namespace

namespace {

// A PIX charge confirmed in contingency (the code of the local copy's receiver, the provisional
// number in its transaction id) is delivered with its sale and keeps that id.
TEST_F(ContingenciaTest, APixChargeConfirmedInContingencyIsDeliveredWithItsId) {
    banco.ExecutaScript(
        "insert into pixrecebedor (codfilial, chave, nome, cidade) values (1, '12345678901', "
        "'LOJA', 'CIDADE');\n");
    RetratoLocal(retrato).Atualiza(banco.conexao(), 1);
    servidor.Para();
    caixa.vende("1", "2");
    QString txid, payload;
    caixa.caixa.MostraDescEspecial = [&] {
        Pagamento p(caixa.operador);
        FinalizacaoVenda finalizacao(caixa.caixa, p);
        p.DefineValorPedido(Dinheiro::DeTexto(caixa.caixa.Tela.lblTotal));
        p.Tela.edtPIX = p.Tela.edtSaldo;
        p.Alterado(Pagamento::Campo::PIX);
        const CobrancaPix::Codigo codigo = CobrancaPix(caixa.caixa).Estatico(p.Tela.edtPIX);
        txid = codigo.txid;
        payload = codigo.payload;
        EntradaFinalizacao entrada;
        entrada.txidPix = codigo.txid;
        if (!finalizacao.btnFinalizarClick(entrada)) {
            caixa.caixa.Estado.VendaFinalizada = false;
        }
    };
    FechamentoVenda(caixa.caixa).EncerrarVenda1Click();
    // The sale's provisional number, C3-<n>, in letters and digits.
    EXPECT_EQ(txid, "F1C3P" + QString(provisorio(1)).replace('-', 'N'));
    EXPECT_TRUE(payload.contains("540520.00")) << payload.toStdString();
    EXPECT_EQ(caixa.caixa.Estado.TxidPix, txid);
    EXPECT_EQ(entrega().entregues, 1);
    EXPECT_EQ(banco.Valor("select concat_ws('|', txid, tipo, valor, situacao) from pixcobranca "
                          "where numped = (select max(numped) from pedido)"),
              txid + "|E|20.00|RECEBIDO");
}

}  // namespace

namespace {

// Two machines on register number 3 (a settings file copied with its [Caixa] Numero, or the
// tool's suggested number taken twice): MAQUINA-A opened its drawer on the server with 200,00;
// this machine, without the server, sold 30,00 in cash into its own drawer. Delivered later,
// that sale is money in this machine's drawer: it must not be expected in MAQUINA-A's, whose
// closing would then count 30,00 short that never came into it.
TEST_F(ContingenciaTest, AnOfflineSaleOfThisMachineIsNotExpectedInAnotherMachinesDrawer) {
    banco.conexao().Connect();
    TurnoCaixa outraMaquina(banco.conexao(), 1, 3, QStringLiteral("MAQUINA-A"));
    outraMaquina.Abre(7, Dinheiro::DeTexto("200"), QDateTime::currentDateTime().addSecs(-600));
    servidor.Para();
    caixa.vende("1", "3");
    caixa.fecha();  // 30,00 in cash, in this machine's drawer
    ASSERT_EQ(DiarioLocal(caminhoDiario).Pendentes().size(), 1);
    ASSERT_EQ(entrega().recusas.size(), 0);
    banco.conexao().Connect();
    const std::optional<Turno> daOutra = outraMaquina.Aberto();
    ASSERT_TRUE(daOutra.has_value());
    EXPECT_EQ(outraMaquina.DinheiroEsperado(*daOutra).ParaTexto().toStdString(), "200")
        << "MAQUINA-A's drawer is expected to hold this machine's sale";
}

}  // namespace
