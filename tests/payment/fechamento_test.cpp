/*
 * Tests the F9 closing (FechamentoVenda), the payment window's finishing (FinalizacaoVenda),
 * exchange credits, price releases and salesperson commissions on a schema built by
 * AtualizaEsquema. The fixture wires MostraDescEspecial to pagaNaJanela, so an F9 opens a scripted
 * payment window. That window types what the Recebimento member lists and answers the release
 * window as the member says. Tests fill recebimento and queue dialog answers before calling
 * encerra, then read results back through contas, formas and v as joined strings. Several tests
 * kill the connection, lose a reply or raise a deadlock mid-write, to check that payment and the
 * final mark land together or not at all, and that a retry writes once.
 */
#include "payment/fechamento_venda.h"
#include "payment/finalizacao_venda.h"
#include "payment/informa_cliente.h"
#include "payment/liberacao_preco.h"
#include "payment/vendedores.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QRegularExpression>

namespace {

// Parses amounts written with a decimal comma, such as "62,87", into Dinheiro.
Dinheiro R(const char* texto) {
    return Dinheiro::DeTexto(QString::fromUtf8(texto));
}

// Today shifted by days and then by months, in the yyyy-MM-dd form the server prints. For example,
// dia(0, 3) is the due date of a third card instalment, and dia(2) is that of a debit payment.
QString dia(int dias = 0, int meses = 0) {
    return QDate::currentDate().addDays(dias).addMonths(meses).toString("yyyy-MM-dd");
}

// What the cashier does in the payment window, for the tests that drive the logic directly.
struct Recebimento {
    // The fields and texts are replayed in this order by pagaNaJanela, and each is followed by
    // Pagamento::Alterado for its field. Typing a discount before or after a tender is therefore
    // part of the case.
    std::vector<std::pair<Pagamento::Campo, const char*>> digita;
    // Passed as-is to btnFinalizarClick. Tests set spParcelas, txidPix, edtCliente or vendedor on
    // it.
    EntradaFinalizacao entrada;
    bool liberacao = false;  // what the release window answers
    // When set, the release window's login and password, checked by the release's own logic.
    std::optional<std::pair<QString, QString>> supervisor;
    QString credito;                  // a code typed in "CRÉDITO TROCA" and Enter
    std::function<void()> naJanela;   // what else the cashier does in the window before typing
    // Runs first inside MostraLiberacaoPreco, before any release is checked, so a test can change
    // the database while the release window is open.
    std::function<void()> aoLiberar;  // what happens elsewhere while the supervisor releases
};

// A shop with every tender type, two salespeople and a customer; a register logged in at
// branch 1 whose payment window follows a script.
class FechamentoTest : public testing::Test {
protected:
    // The schema must exist before the seed inserts. MaxDescPed 10 is the discount limit the
    // release tests cross, product 3 at 100 gives most sales a round total, and PEDRO is inactive.
    void SetUp() override {
        AtualizaEsquema(banco.conexao());
        banco.ExecutaScript(
            "insert into cadparametros (versao, RecebeCaixa) values ('1', 'S');\n"
            "insert into cadparametos (codfilial, CodCliConsumidor, MaxDescPed) values (1, 1, "
            "10);\n"
            "insert into cadcliente (codcli, cliente, cidade, cpf) values (1, 'CONSUMIDOR', '', "
            "''), (2, 'MARIA', 'CAMPINAS', '529.982.247-25');\n"
            "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D'), (2, "
            "'CARTAO', 'CC'), (3, 'DEBITO', 'CD'), (4, 'PIX', 'PX'), (5, 'PROMISSORIA', 'PR'), "
            "(9, 'OUTRO DINHEIRO', 'D');\n"
            "insert into cadfunc (codfunc, nome, tipovendedor, recebecomissao, ativo) values (1, "
            "'ANA', 'I', 'S', 'S'), (2, 'CARLOS', 'E', 'S', 'S'), (3, 'PEDRO', 'I', 'S', 'N');\n"
            "insert into cadprod (codprod, descricao, und, punit, pcusto, qtestoque, percomis, "
            "perComissExt) values (1, 'ARROZ', 'UN', 50, 30, 100, 2.5, 4), (2, 'FEIJAO', 'UN', "
            "33.33, 20, 100, 0, 0), (3, 'CAFE', 'UN', 100, 60, 100, 2.5, 4);\n");
        // The session's user code 7, register 3 and branch 1 reappear as codusur, codcaixa and
        // codfilial on the receivables.
        caixa.Sessao = {"CAIXA", "7", "3", "1"};
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa.MostraDescEspecial = [this] { pagaNaJanela(); };
        // Stands in for the salesperson window of a register that takes no payments: it counts
        // each opening and writes salesperson 2 on the current sale.
        caixa.MostraSelecaoVendedor = [this] {
            ++janelasVendedor;
            GravaVendedorDaVenda(banco.conexao(), caixa.Estado.NumPedAtual, "2");
        };
        // Printing only records the sale number, so tests can tell whether a receipt was printed,
        // and how often.
        caixa.ImprimirCupomNoFiscal = [this] { impresso << caixa.Estado.NumPedAtual; };
    }
    // Quantity goes in EditNum15 with a decimal comma, such as "2,5", and the product or barcode
    // goes in Edit1. AchaProd then adds the item, opening the sale if none is open.
    void vende(const QString& codigo, const QString& quantidade = "1") {
        caixa.Tela.EditNum15 = quantidade;
        caixa.Tela.Edit1 = codigo;
        caixa.AchaProd();
    }
    // The payment window: opens on the sale's total, the cashier types, then F9.
    void pagaNaJanela() {
        // Every opening is counted, so tests can show that an F9 skipped the window.
        ++janelasPagamento;
        Pagamento pagamento(dialogos);
        FinalizacaoVenda finalizacao(caixa, pagamento);
        // If a supervisor is set, the real LiberacaoPreco check decides the release. Otherwise the
        // canned liberacao answer is used.
        finalizacao.MostraLiberacaoPreco = [this, &pagamento] {
            if (recebimento.aoLiberar) {
                recebimento.aoLiberar();
            }
            if (recebimento.supervisor) {
                return LiberacaoPreco(caixa, pagamento)
                    .btnLiberarClick(recebimento.supervisor->first, recebimento.supervisor->second);
            }
            return recebimento.liberacao;
        };
        // The window starts from the register's displayed total, such as "150,00", so a total that
        // is out of date here reaches the finishing.
        pagamento.DefineValorPedido(Dinheiro::DeTexto(caixa.Tela.lblTotal));
        if (recebimento.naJanela) {
            recebimento.naJanela();
        }
        // A credit code in credito is looked up before any typing. A CodCredito entry in digita is
        // instead looked up at its place in the order.
        if (!recebimento.credito.isEmpty()) {
            pagamento.Tela.edtCodCredito = recebimento.credito;
            finalizacao.credito().AproveitamentoDeCredito();
        }
        for (const auto& [campo, texto] : recebimento.digita) {
            if (campo == Pagamento::Campo::CodCredito) {
                pagamento.Tela.edtCodCredito = QString::fromUtf8(texto);
                finalizacao.credito().AproveitamentoDeCredito();
            } else {
                digitaNo(pagamento, campo, texto);
            }
        }
        // A refused finishing leaves the window open, and the cashier then leaves with Esc.
        // VendaFinalizada is reset so the closing does not go on as if paid.
        if (!finalizacao.btnFinalizarClick(recebimento.entrada)) {
            caixa.Estado.VendaFinalizada = false;  // the cashier leaves with Esc
        }
        // Kept after the window closes, so tests can see the discount percentage return to "0"
        // after a refused release.
        percentualFinal = pagamento.Tela.edtPecDesc.ParaTexto();
    }
    // Maps a field to the Dinheiro it edits, and any field not listed falls to edtVlLiq. It then
    // reports the change the way the window's own editors would.
    static void digitaNo(Pagamento& p, Pagamento::Campo campo, const char* texto) {
        using C = Pagamento::Campo;
        TelaPagamento& t = p.Tela;
        Dinheiro* alvo = campo == C::PecDesc       ? &t.edtPecDesc
                         : campo == C::VlDesc      ? &t.edtVlDesc
                         : campo == C::VlEntrega   ? &t.edtVlEntrega
                         : campo == C::Dinheiro    ? &t.edtDinheiro
                         : campo == C::Cartao      ? &t.EdtCartao
                         : campo == C::Debito      ? &t.edtDebito
                         : campo == C::PIX         ? &t.edtPIX
                         : campo == C::Promissoria ? &t.edtPromissoria
                         : campo == C::VlCredito   ? &t.edtVlCredito
                                                   : &t.edtVlLiq;
        *alvo = R(texto);
        p.Alterado(campo);
    }
    // Each call uses a new FechamentoVenda, like a fresh F9 key press.
    void encerra() { FechamentoVenda(caixa).EncerrarVenda1Click(); }
    QString v(const QString& sql) { return banco.Valor(sql); }
    // One entry per receivable, ordered by codconta: currency/instalment/amount/due date/customer.
    // A single cash sale of 100 today reads "1/1/100/<today>/1".
    QString contas() {
        return v(
            "select group_concat(concat_ws('/', moeda, parcela, vlliq, dtvencimento, codcli) "
            "order by codconta separator ' ') from contasreceber");
    }
    // The payment-form rows, in insertion order, with currency/instalment/amount/due date. Tests
    // compare them to the receivables one for one.
    QString formas() {
        return v(
            "select group_concat(concat_ws('/', codmoeda, parcela, valor, dtvencimento) "
            "order by id separator ' ') from cadformapag");
    }

    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
    Recebimento recebimento;
    int janelasPagamento = 0;
    int janelasVendedor = 0;
    QStringList impresso;
    // The window's discount percentage as text at the moment the scripted window closed.
    QString percentualFinal;
};

using C = Pagamento::Campo;

// With no sale open, F9 shows one information box and never opens the payment window.
TEST_F(FechamentoTest, F9WithoutAnOpenSaleChangesNothing) {
    encerra();
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{"É Necessário Iniciar uma Venda para Cancelar o Cupom"});
    EXPECT_EQ(dialogos.Exibidos().first().titulo, "Informação do Sistema");
    EXPECT_EQ(janelasPagamento, 0);
}

// 2,5 × 33,33 = 83,325 is stored as 83,33, and cash of 100 leaves 16,67 change. One receivable of
// 83,33 is due today for customer 1. The register then prints and resets every label, with
// NumPedAtual back to "0".
TEST_F(FechamentoTest, CashSaleWithChangeWritesOneReceivableAndFreesTheRegister) {
    vende("2", "2,5");  // 83,325 -> 83,33
    recebimento.digita = {{C::Dinheiro, "100"}};
    dialogos.RespondeSim();
    const QString numped = caixa.Estado.NumPedAtual;
    encerra();
    EXPECT_EQ(caixa.Tela.lblQtItens, "Total de Itens: ");  // the free register counts nothing
    EXPECT_EQ(contas(), "1/1/83.33/" + dia() + "/1");
    EXPECT_EQ(formas(), "1/1/83.33/" + dia());
    // A sale without a salesperson puts "<< NENHUM >>" in nomeusur and 0 in CodVendedor. The
    // session supplies codusur 7, codcaixa 3 and codfilial 1.
    EXPECT_EQ(v("select concat_ws('|', acertado, lote, codusur, nomeusur, moedaorig, CodVendedor, "
                "codbanco, codfunc, codcaixa, NumPedOrig = numped, tipo, codfilial, vldesc, "
                "vltotal, dtfaturamento = current_date, numerodocumento, autorizacao) from "
                "contasreceber"),
              "S|0|7|<< NENHUM >>|1|0|1|0|3|1|F|1|0|83.33|1||");
    EXPECT_EQ(v("select concat_ws('|', codmoeda, VlTroco, vlliquido, VlDesconto, TaxEntrega, "
                "Estatistica, dtfatura = current_date, codfunc) from pedido"),
              "1|16.67|83.33|0|0|S|1|0");
    EXPECT_EQ(impresso, QStringList{numped});
    EXPECT_EQ(caixa.Tela.lblMensagem, "CAIXA LIVRE");
    EXPECT_FALSE(caixa.Estado.CupomAberto);
    EXPECT_EQ(caixa.Estado.NumPedAtual, "0");
    EXPECT_EQ(caixa.Tela.lblTotal, "0,00");
    EXPECT_EQ(caixa.Tela.lblDesconto, "DESCONTO: 0,00");
    EXPECT_EQ(caixa.Tela.lblProd, " ");
    EXPECT_EQ(caixa.Estado.PagoDinheiro, R("100"));
    EXPECT_EQ(dialogos.Exibidos().last().texto, "Encerrar recebimento?");
}

// Card 100 in 3 gives 33,33 + 33,33 + 33,34, and in 6 gives five of 16,67 and a last of 16,65, so
// the last instalment absorbs the cents. Debit is due two days later, and PIX and cash are due
// today. A mixed payment writes cash, PIX, debit and then card rows.
TEST_F(FechamentoTest, EachTenderHasItsCurrencyAndDueDate) {
    struct Caso {
        std::vector<std::pair<C, const char*>> digita;
        int parcelas;
        QString contas;
    } casos[] = {
        // The card pays the shop month by month: instalment i is due i months after the sale.
        {{{C::Cartao, "100"}},
         3,
         QString("2/1/33.33/%1/1 2/2/33.33/%2/1 2/3/33.34/%3/1")
             .arg(dia(0, 1), dia(0, 2), dia(0, 3))},
        {{{C::Cartao, "100"}},
         6,
         QString("2/1/16.67/%1/1 2/2/16.67/%2/1 2/3/16.67/%3/1 2/4/16.67/%4/1 2/5/16.67/%5/1 "
                 "2/6/16.65/%6/1")
             .arg(dia(0, 1), dia(0, 2), dia(0, 3), dia(0, 4), dia(0, 5), dia(0, 6))},
        {{{C::PIX, "100"}}, 1, "4/1/100/" + dia() + "/1"},
        {{{C::Debito, "100"}}, 1, "3/1/100/" + dia(2) + "/1"},
        {{{C::Dinheiro, "10"}, {C::PIX, "20"}, {C::Debito, "30"}, {C::Cartao, "40"}},
         2,
         QString("1/1/10/%1/1 4/1/20/%1/1 3/1/30/%2/1 2/1/20/%3/1 2/2/20/%4/1")
             .arg(dia(), dia(2), dia(0, 1), dia(0, 2))},
    };
    // With a confirmed charge id, PIX counts as paid. Without one, the finishing refuses the PIX,
    // as the refusal test shows.
    recebimento.entrada.txidPix = "F1C3P1";  // the PIX window's confirmed charge
    for (const auto& c : casos) {
        // Each case starts with no receivables or payment forms, so contas shows only that case's
        // rows.
        banco.ExecutaScript("delete from contasreceber;\ndelete from cadformapag;\n");
        vende("3");
        recebimento.digita = c.digita;
        recebimento.entrada.spParcelas = c.parcelas;
        dialogos.RespondeSim();
        encerra();
        EXPECT_EQ(contas(), c.contas);
        EXPECT_EQ(v("select count(*) from cadformapag"), v("select count(*) from contasreceber"));
        EXPECT_EQ(v("select sum(vlliq) from contasreceber"), "100");
        EXPECT_EQ(caixa.Tela.lblMensagem, "CAIXA LIVRE");
    }
    // pedido.codmoeda is the currency of the last row.
    EXPECT_EQ(v("select codmoeda from pedido order by numped desc limit 1"), "2");
}

// Every amount of the sale is kept in cents: a 15 % discount on 73,96 leaves 62,87, not the
// server's difference of two doubles.
TEST_F(FechamentoTest, TheSalesAmountsAreStoredToTheCent) {
    // A 15 % discount on 73,96 is 11,094, stored as 11,09, leaving 62,87 both on the sale and on
    // the receivable.
    banco.ExecutaScript(
        "insert into cadprod (codprod, descricao, und, punit) values (4, 'LEITE', "
        "'UN', 73.96);\n");
    vende("4");
    recebimento.digita = {{C::PecDesc, "15"}, {C::Dinheiro, "62,87"}};
    // The release question is answered first and the closing confirmation second, so the answers
    // are queued in that order.
    recebimento.liberacao = true;
    dialogos.RespondeSim();  // the release of a discount above 10 %
    dialogos.RespondeSim();  // "Encerrar recebimento?"
    encerra();
    EXPECT_FALSE(caixa.Estado.CupomAberto) << dialogos.Mensagens().join("|").toStdString();
    EXPECT_EQ(v("select concat_ws('|', vltotal, VlDesconto, vlliquido) from pedido"),
              "73.96|11.09|62.87");
    EXPECT_EQ(v("select concat_ws('|', vlliq, vltotal) from contasreceber"), "62.87|62.87");
}

// Each case leaves no receivable, no final mark and the sale open with "VENDA" shown. The one case
// that queues an answer queues No to the closing confirmation, since its expected message is
// empty.
TEST_F(FechamentoTest, RefusalsLeaveTheWindowOpenAndWriteNothing) {
    struct Caso {
        std::vector<std::pair<C, const char*>> digita;
        bool confirma;
        QString mensagem;
    } casos[] = {
        {{{C::Dinheiro, "50"}}, false, "Saldo a parcelar pendende"},
        {{{C::VlCredito, "100,01"}}, false, "Crédito maior que o pedido do cliente"},
        {{{C::Dinheiro, "100"}}, true, ""},  // the cashier answers No to the confirmation
        // checked before "Encerrar recebimento?" is asked
        {{{C::Promissoria, "100"}}, false, "Não foi identificado o cliente para a PROMISSÓRIA"},
        // a PIX no charge confirmed (no receiver set, the window never shown)
        {{{C::PIX, "100"}},
         false,
         "O PIX de 100,00 não foi confirmado: tecle Enter em \"PIX\" para mostrar o código ao "
         "cliente, ou apague o valor do PIX."},
    };
    // A single sale serves every case, because each refusal writes nothing to it.
    vende("3");
    for (const auto& c : casos) {
        dialogos.Limpa();
        recebimento.digita = c.digita;
        if (c.confirma) {
            c.mensagem.isEmpty() ? dialogos.RespondeNao() : dialogos.RespondeSim();
        }
        encerra();
        EXPECT_EQ(dialogos.Mensagens().join("|"), c.mensagem);
        EXPECT_EQ(v("select count(*) from contasreceber"), "0");
        EXPECT_EQ(v("select ifnull(Estatistica, '-') from pedido"), "-");
        EXPECT_TRUE(caixa.Estado.CupomAberto);
        EXPECT_EQ(caixa.Tela.lblMensagem, "VENDA");
    }
    EXPECT_TRUE(impresso.isEmpty());
}

// F1 in the payment window registers a new customer: the sale, its items and its promissory
// note are that customer's, and no CPF has to be typed again for the note.
TEST_F(FechamentoTest, ACustomerRegisteredWithF1IsTheSalesCustomerEverywhere) {
    vende("3");
    // The customer is registered from inside the payment window, before the promissory note is
    // typed. The note then needs no CPF of its own.
    recebimento.naJanela = [this] {
        InformaCliente cliente(caixa);
        cliente.Tela.edtCPF = "390.533.447-05";
        cliente.edtCPFExit();
        cliente.Tela.edtNome = "ANA";
        cliente.Tela.dtNascimento = "01/07/1990";
        cliente.btnFinalizarClick();
    };
    recebimento.digita = {{C::Promissoria, "100"}};
    dialogos.RespondeSim();
    encerra();
    EXPECT_FALSE(caixa.Estado.CupomAberto) << dialogos.Mensagens().join("|").toStdString();
    // The sale, its items and its receivable must all carry the newly assigned customer code.
    const QString codcli = v("select codcli from cadcliente where cpf='390.533.447-05'");
    EXPECT_EQ(v("select concat_ws('|', codcli, (select group_concat(distinct codcli) from "
                "pedidoitens), (select group_concat(distinct codcli) from contasreceber)) from "
                "pedido"),
              codcli + "|" + codcli + "|" + codcli);
}

// Customer 2 has an overdue note from 2020. A promissory note for that customer first asks about
// the open debt, and a No stops the closing before anything is written.
TEST_F(FechamentoTest, PromissoryNoteNeedsAnIdentifiedCustomerAndAsksAboutOpenDebts) {
    banco.ExecutaScript(
        "insert into contasreceber (codcli, moeda, vlliq, dtvencimento) values (2, 5, 30, "
        "'2020-01-01');\n");
    vende("3");
    recebimento.digita = {{C::Promissoria, "100"}};
    recebimento.entrada.edtCliente = "MARIA";
    // qryCliente is pointed at customer 2 so the finishing sees an identified customer.
    caixa.qryCliente.Close();
    caixa.qryCliente.SQL = QStringList{"select * from cadcliente where codcli=2"};
    caixa.qryCliente.Open();
    dialogos.RespondeNao();  // open debts: do not go on (asked before closing is)
    encerra();
    ASSERT_EQ(dialogos.Exibidos().size(), 1);
    EXPECT_EQ(dialogos.Exibidos().last().texto,
              "Cliente tem débito(s) em aberto. Deseja continuar mesmo assim?");
    // The seeded debt has no numped, so this counts only receivables written by the sale.
    EXPECT_EQ(v("select count(*) from contasreceber where numped is not null"), "0");

    // The first Yes answers the debt question and the second the closing confirmation. The note is
    // due one month later.
    dialogos.RespondeSim();
    dialogos.RespondeSim();
    encerra();
    EXPECT_EQ(v("select concat_ws('/', moeda, vlliq, dtvencimento, codcli) from contasreceber "
                "where numped is not null"),
              "5/100/" + dia(0, 1) + "/2");
    EXPECT_EQ(v("select concat(pedido.codcli, '/', pedidoitens.codcli) from pedido, pedidoitens "
                "where pedido.numped=pedidoitens.numped"),
              "2/2");
}

// Credit equal to the total leaves no receivable and no payment form. The sale is final with
// codmoeda 0.
TEST_F(FechamentoTest, ExchangeCreditCoveringTheSaleWritesNoReceivable) {
    vende("3");
    recebimento.digita = {{C::VlCredito, "100"}};
    dialogos.RespondeSim();
    encerra();
    EXPECT_EQ(v("select count(*) from contasreceber"), "0");
    EXPECT_EQ(v("select count(*) from cadformapag"), "0");
    EXPECT_EQ(v("select concat(codmoeda, Estatistica) from pedido"), "0S");
}

// Case by case: 10 % is at the limit and closes; 10,01 % with No stays open; Yes with a refused
// release adds "Desconto não permitido." and stays open; Yes with a granted release closes.
TEST_F(FechamentoTest, DiscountAtTheLimitPassesAndAboveItNeedsARelease) {
    struct Caso {
        const char* percentual;
        bool libera;         // answer to "Deseja liberar mesmo assim?"
        bool liberado;       // what the release window answers
        QStringList textos;  // every box shown after the confirmation
        bool encerrada;
    } casos[] = {
        {"10", false, false, {}, true},
        {"10,01", false, false, {"Desconto não permitido. Deseja liberar mesmo assim?"}, false},
        {"10,01",
         true,
         false,
         {"Desconto não permitido. Deseja liberar mesmo assim?", "Desconto não permitido."},
         false},
        {"10,01", true, true, {"Desconto não permitido. Deseja liberar mesmo assim?"}, true},
    };
    for (const auto& c : casos) {
        vende("3");
        recebimento.digita = {{C::PecDesc, c.percentual}, {C::Dinheiro, "100"}};
        recebimento.liberacao = c.liberado;
        dialogos.Limpa();
        // Answers the closing confirmation, which is shown before the discount check. That is why
        // mid(1) skips the first box shown.
        dialogos.RespondeSim();
        if (!c.textos.isEmpty()) {
            c.libera ? dialogos.RespondeSim() : dialogos.RespondeNao();
        }
        encerra();
        QStringList textos;
        for (const auto& e : dialogos.Exibidos().mid(1)) {
            textos << e.texto;
        }
        EXPECT_EQ(textos, c.textos) << c.percentual << dialogos.Mensagens().join("|").toStdString();
        EXPECT_EQ(!caixa.Estado.CupomAberto, c.encerrada) << c.percentual;
        // A refused sale is cancelled so the next case starts with a new one.
        if (!c.encerrada) {
            EXPECT_EQ(percentualFinal, "0") << "the percentage goes back to 0";
            dialogos.RespondeSim();
            caixa.CancelarCupom1Click();
        }
    }
    // Only the two closed sales are final: 10 % and 10,01 % of 100.
    EXPECT_EQ(v("select group_concat(VlDesconto order by numped) from pedido where "
                "Estatistica='S'"),
              "10,10.01");
}

// Items of 50 and 100 make 150. With a discount of 15 and a fee of 5, the net is 135, and cash of
// 140 covers net plus fee.
TEST_F(FechamentoTest, ClosingMarksTheWindowTotalLessTheDiscountAndSpreadsIt) {
    vende("1");
    vende("3");  // 150
    recebimento.digita = {{C::VlDesc, "15"}, {C::VlEntrega, "5"}, {C::Dinheiro, "140"}};
    dialogos.RespondeSim();
    encerra();
    EXPECT_EQ(v("select concat_ws('|', vlliquido, VlDesconto, TaxEntrega, vltotal) from pedido"),
              "135|15|5|150");
    // Without a salesperson the discount is spread over the items by the next closing only.
    EXPECT_EQ(v("select group_concat(DescGlobal order by coditem) from pedidoitens"), "0,0");
}

// The 13,33 discount is spread in proportion to the items: 100/133,33 of it is 10 on item 1 and
// the rest, 3,33, on item 2. Item 1's commission is then 2,5 % of 90 = 2,25. Its profit is figured
// on the full 100 against a cost of 2 × 30.
TEST_F(FechamentoTest, CommissionsOfTheSalespersonAndTheProfit) {
    vende("1", "2");  // 100 at 2,5 % (internal) or 4 % (external)
    vende("2");       // 33,33 at 0 %
    recebimento.digita = {{C::VlDesc, "13,33"}, {C::Dinheiro, "120"}};
    recebimento.entrada.vendedor = {"1", "ANA", "I"};
    dialogos.RespondeSim();
    encerra();
    EXPECT_EQ(v("select group_concat(concat_ws('/', codfunc, perComissao, DescGlobal, vlComissao) "
                "order by coditem separator ' ') from pedidoitens"),
              "1/2.5/10/2.25 1/0/3.33/0");
    EXPECT_EQ(v("select concat_ws('|', codfunc, vlcomissao) from pedido"), "1|2.25");
    EXPECT_EQ(v("select concat_ws('/', pcusto, vlcusto, vllucro, perlucro) from pedidoitens "
                "where codprod=1"),
              "30/60/40/40");
    EXPECT_EQ(v("select nomeusur from contasreceber"), "ANA");

    // The external salesperson CARLOS uses perComissExt: 4 % of 100 = 4.
    vende("1", "2");
    recebimento.entrada.vendedor = {"2", "CARLOS", "E"};
    recebimento.digita = {{C::Dinheiro, "100"}};
    dialogos.RespondeSim();
    encerra();
    EXPECT_EQ(v("select concat_ws('/', perComissao, vlComissao) from pedidoitens order by coditem "
                "desc limit 1"),
              "4/4");
}

// The preset codfunc 5, 7 % and 9 are on the items before the closing. Afterwards the item's
// salesperson is 0, its commission is 7 % of 50 = 3,5, and its profit is 0.
TEST_F(FechamentoTest, WithoutSalespersonCommissionsAndProfitAreLeftAlone) {
    vende("1");
    banco.ExecutaScript("update pedidoitens set perComissao=7, vlComissao=9, codfunc=5;\n");
    recebimento.digita = {{C::Dinheiro, "50"}};
    dialogos.RespondeSim();
    encerra();
    // The closing's own recompute runs (7 % of 50), the finishing's does not.
    EXPECT_EQ(v("select concat_ws('/', codfunc, perComissao, vlComissao, vllucro) from "
                "pedidoitens"),
              "0/7/3.5/0");
    EXPECT_EQ(v("select concat(codfunc, '/', vlcomissao) from pedido"), "0/0");
}

// Both 'N' and an empty RecebeCaixa skip the payment window. The salesperson window runs instead,
// and the sale is final and printed with no receivable.
TEST_F(FechamentoTest, RegisterThatDoesNotTakePaymentsAsksForTheSalesperson) {
    for (const char* recebe : {"N", ""}) {
        banco.ExecutaScript(QString("update cadparametros set RecebeCaixa='%1';\n").arg(recebe));
        vende("1");
        encerra();
        EXPECT_EQ(janelasPagamento, 0);
        EXPECT_EQ(caixa.Tela.lblMensagem, "CAIXA LIVRE");
    }
    EXPECT_EQ(janelasVendedor, 2);
    EXPECT_EQ(v("select group_concat(concat(codfunc, Estatistica)) from pedido"), "2S,2S");
    EXPECT_EQ(v("select count(*) from contasreceber"), "0");
    EXPECT_EQ(impresso.size(), 2);
}

// The list starts with a "<< NENHUM >>" entry of code 0, followed by the active commission
// earners. PEDRO is inactive and is left out.
TEST_F(FechamentoTest, SalespersonListOffersActiveCommissionEarnersAfterNone) {
    QStringList nomes;
    for (const Vendedor& v : ListaVendedores(banco.conexao())) {
        nomes << v.codfunc + ":" + v.nome + ":" + v.tipovendedor;
    }
    EXPECT_EQ(nomes, (QStringList{"0:<< NENHUM >>:I", "1:ANA:I", "2:CARLOS:E"}));
}

// An F6 finishing writes its two card instalments but leaves the sale open. The following F9 in
// cash replaces them with one receivable and one form.
TEST_F(FechamentoTest, FinishingTwiceBeforeTheClosingReplacesTheFirstPayment) {
    vende("3");
    // F6: the payment is written, the sale stays open.
    recebimento.digita = {{C::Cartao, "100"}};
    recebimento.entrada.spParcelas = 2;
    dialogos.RespondeSim();
    pagaNaJanela();
    EXPECT_TRUE(caixa.Estado.CupomAberto);
    EXPECT_EQ(v("select count(*) from contasreceber"), "2");
    EXPECT_EQ(v("select ifnull(Estatistica, '-') from pedido"), "-");
    // F9: paid in cash this time.
    recebimento.digita = {{C::Dinheiro, "100"}};
    dialogos.RespondeSim();
    encerra();
    EXPECT_EQ(contas(), "1/1/100/" + dia() + "/1");
    EXPECT_EQ(formas(), "1/1/100/" + dia());
}

TEST_F(FechamentoTest, AFinalSaleIsNeverFinishedAgain) {
    vende("3");
    const QString numped = caixa.Estado.NumPedAtual;
    recebimento.digita = {{C::Dinheiro, "100"}};
    dialogos.RespondeSim();
    encerra();
    // A second window on the same sale (or a retry after a lost reply).
    caixa.Estado.NumPedAtual = numped;
    dialogos.RespondeSim();
    pagaNaJanela();
    EXPECT_EQ(dialogos.Mensagens().last(), "Esta venda já foi encerrada.");
    EXPECT_EQ(v("select count(*) from contasreceber"), "1");
}

// A sale already marked final is taken as a closing whose reply was lost: no window opens, and the
// receipt is printed and the register freed.
TEST_F(FechamentoTest, AClosingWhoseReplyWasLostOnlyPrintsAndFrees) {
    vende("3");
    banco.ExecutaScript("update pedido set Estatistica='S';\n");
    encerra();
    EXPECT_EQ(janelasPagamento, 0);
    EXPECT_EQ(impresso.size(), 1);
    EXPECT_EQ(caixa.Tela.lblMensagem, "CAIXA LIVRE");
    EXPECT_FALSE(caixa.Estado.CupomAberto);
}

// The printer error is shown after the sale is saved, and the register is freed anyway.
TEST_F(FechamentoTest, APrinterFailureIsShownAndTheRegisterIsFreeAnyway) {
    caixa.ImprimirCupomNoFiscal = [] { throw std::runtime_error("Impressora sem papel"); };
    vende("3");
    recebimento.digita = {{C::Dinheiro, "100"}};
    dialogos.RespondeSim();
    encerra();
    EXPECT_EQ(dialogos.Mensagens().last(),
              "Venda gravada, mas o cupom não foi impresso: Impressora sem papel");
    EXPECT_EQ(v("select Estatistica from pedido"), "S");
    EXPECT_EQ(caixa.Tela.lblMensagem, "CAIXA LIVRE");
}

TEST_F(FechamentoTest, ConnectionKilledMidFinishingWritesNothingAndARetryWritesOnce) {
    vende("3");
    // after the receivables, before the sale summary; the finishing's own second run too
    const auto feito = banco.MataConexaoAntesDe("update pedido set codmoeda", 2);
    recebimento.digita = {{C::Cartao, "100"}};
    recebimento.entrada.spParcelas = 3;
    dialogos.RespondeSim();
    EXPECT_THROW(pagaNaJanela(), ErroBanco);
    EXPECT_TRUE(*feito);
    EXPECT_EQ(v("select count(*) from contasreceber"), "0");
    EXPECT_EQ(v("select count(*) from cadformapag"), "0");
    // codmoeda still at 0 shows that the rolled-back run left the sale untouched.
    EXPECT_EQ(v("select concat(ifnull(Estatistica, '-'), codmoeda) from pedido"), "-0");
    EXPECT_TRUE(caixa.Estado.CupomAberto);

    // A normal F9 afterwards writes the three instalments once.
    dialogos.RespondeSim();
    encerra();
    EXPECT_EQ(v("select count(*) from contasreceber"), "3");
    EXPECT_EQ(v("select count(*) from cadformapag"), "3");
    EXPECT_EQ(v("select Estatistica from pedido"), "S");
}

// An item whose command the cashier saw fail landed after the list was last read (a reply lost
// on a node the register then left): the money asked is not the sale's, so nothing is written,
// the list is read again, and the next F9 asks for the sale's real total.
TEST_F(FechamentoTest, AnItemThatLandedBehindTheListStopsTheFinishing) {
    // The extra item and the 150 total are written behind the register, whose list still shows
    // 100.
    vende("3");
    banco.ExecutaScript(
        "insert into pedidoitens (numped, numitem, codprod, qt, punit, vlliq) select numped, 2, "
        "1, 1, 50, 50 from pedido;\n"
        "update pedido set vltotal = 150, vlliquido = 150;\n");
    recebimento.digita = {{C::Dinheiro, "100"}};
    dialogos.RespondeSim();
    encerra();
    EXPECT_EQ(dialogos.Mensagens().last(),
              "A lista de itens desta venda foi atualizada com o que está no servidor. Confira o "
              "total e encerre de novo.");
    EXPECT_EQ(v("select count(*) from contasreceber"), "0");
    EXPECT_EQ(v("select ifnull(Estatistica, '-') from pedido"), "-");
    EXPECT_TRUE(caixa.Estado.CupomAberto);
    // The refusal reloads the item list and the total from the server, so the next window opens on
    // 150.
    EXPECT_EQ(caixa.Itens.Itens().size(), 2u);
    EXPECT_EQ(caixa.Tela.lblTotal, "150,00");

    recebimento.digita = {{C::Dinheiro, "150"}};
    dialogos.RespondeSim();
    encerra();
    EXPECT_EQ(contas(), "1/1/150/" + dia() + "/1");
    EXPECT_EQ(v("select Estatistica from pedido"), "S");
}

// One cut mid-way: the server rolled the finishing back with the connection, so it runs once
// more on a new one, and the sale is paid and final once.
TEST_F(FechamentoTest, AFinishingCutOnceRunsAgainOnANewConnection) {
    vende("3");
    // One kill only: the finishing rolls back and runs again on a new connection, and ends paid
    // and final once.
    const auto feito = banco.MataConexaoAntesDe("update pedido set codmoeda");
    recebimento.digita = {{C::Cartao, "100"}};
    recebimento.entrada.spParcelas = 3;
    dialogos.RespondeSim();
    encerra();
    EXPECT_TRUE(*feito);
    EXPECT_FALSE(caixa.Estado.CupomAberto) << dialogos.Mensagens().join("|").toStdString();
    EXPECT_EQ(v("select concat(count(*), '/', (select count(*) from cadformapag), '/', (select "
                "Estatistica from pedido)) from contasreceber"),
              "3/3/S");
}

// Exchange credits: 1 unused (stored negative), 2 used by sale 7, 3 tied to a customer, 4 not
// marked as without customer.
class CreditoTest : public FechamentoTest {
protected:
    // Credit 5, worth 120, is larger than the 100 sale used in these tests.
    void SetUp() override {
        FechamentoTest::SetUp();
        banco.ExecutaScript(
            "insert into credcli (CodCred, valor, CodCli, SemCliente, NumPedDest, DtBaixaCredito, "
            "dtlancamento) values (1, -50, NULL, 'S', NULL, NULL, '2026-11-01'), (2, 40, 0, 'S', "
            "7, '2026-12-01', '2026-11-01'), (3, 15, 2, 'N', NULL, NULL, '2026-11-01'), (4, 15, "
            "0, 'N', NULL, NULL, '2026-11-01'), (5, 120, 0, 'S', NULL, NULL, '2026-11-01');\n");
    }
    // Looks a code up in a fresh payment window of the open sale; returns "VALOR CRÉDITO".
    QString procura(const QString& codigo) {
        Pagamento pagamento(dialogos);
        pagamento.DefineValorPedido(Dinheiro::DeTexto(caixa.Tela.lblTotal));
        CreditoTroca credito(caixa, pagamento);
        pagamento.Tela.edtCodCredito = codigo;
        credito.AproveitamentoDeCredito();
        return pagamento.Tela.edtVlCredito.ParaTexto();
    }
};

// The stored -50 shows as 50. A used credit reports its sale, the date as dd/MM/yyyy and "NÃO
// IDENTIFICADO" for customer 0. A credit tied to a customer, one not marked SemCliente, and an
// unknown code all read as not found.
TEST_F(CreditoTest, LookupAcceptsOnlyUnusedCreditsWithoutCustomer) {
    vende("3");
    struct Caso {
        const char* codigo;
        const char* valor;
        QString mensagem;
    } casos[] = {
        {"1", "50", ""},
        {"2", "0",
         "Crédito já utilizado\r\rPEDIDO: 7\rAPROVEITADO EM: 01/12/2026\rCLIENTE: NÃO "
         "IDENTIFICADO\r"},
        {"3", "0", "Crédito não encontrado"},
        {"4", "0", "Crédito não encontrado"},
        {"99", "0", "Crédito não encontrado"},
        {"5", "120", "Crédito maior que o pedido do cliente"},
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        EXPECT_EQ(procura(c.codigo), c.valor) << c.codigo;
        EXPECT_EQ(dialogos.Mensagens().join("|"), c.mensagem) << c.codigo;
    }
}

// Credit 1 pays 50 and cash the other 50, so only the cash becomes a receivable. The credit is
// stamped with today, the sale, the session user and the sale's customer.
TEST_F(CreditoTest, ACreditPaysPartOfTheSaleAndIsSettledOnce) {
    vende("3");
    const QString numped = caixa.Estado.NumPedAtual;
    recebimento.credito = "1";
    recebimento.digita = {{C::Dinheiro, "50"}};
    dialogos.RespondeSim();
    encerra();
    EXPECT_EQ(contas(), "1/1/50/" + dia() + "/1");
    EXPECT_EQ(v("select concat_ws('|', DtBaixaCredito = current_date, NumPedDest, "
                "UsuarioBaixaCredito, CodUsuarioBaixaCredito, codcli) from credcli where "
                "CodCred=1"),
              "1|" + numped + "|CAIXA|7|1");

    // The second sale finds the credit used, and the message names the first sale and its customer
    // CONSUMIDOR.
    vende("3");
    dialogos.Limpa();
    EXPECT_EQ(procura("1"), "0");
    EXPECT_EQ(dialogos.Mensagens().join("|"),
              "Crédito já utilizado\r\rPEDIDO: " + numped + "\rAPROVEITADO EM: " +
                  QDate::currentDate().toString("dd/MM/yyyy") + "\rCLIENTE: CONSUMIDOR\r");
}

// A delivery fee typed before the credit: the credit pays part of goods plus fee, and the sale,
// its receivables and its receipt carry no negative discount.
TEST_F(CreditoTest, ACreditAfterADeliveryFeeIsATenderNotANegativeDiscount) {
    vende("3");
    // A fee of 5, a credit of 50 and cash of 55 pay 105. The sale keeps vltotal 100, VlDesconto 0
    // and TaxEntrega 5.
    recebimento.digita = {{C::VlEntrega, "5"}, {C::CodCredito, "1"}, {C::Dinheiro, "55"}};
    dialogos.RespondeSim();
    encerra();
    EXPECT_FALSE(caixa.Estado.CupomAberto) << dialogos.Mensagens().join("|").toStdString();
    EXPECT_EQ(v("select concat_ws('|', vltotal, VlDesconto, TaxEntrega, vlliquido) from pedido"),
              "100|0|5|100");
    EXPECT_EQ(percentualFinal, "0");
}

// The message appears twice, once at the lookup and once at the finishing. The credit stays
// unsettled.
TEST_F(CreditoTest, ACreditAboveTheOrderIsRefusedAtTheFinishing) {
    vende("3");
    recebimento.credito = "5";
    dialogos.RespondeSim();
    encerra();
    EXPECT_EQ(dialogos.Mensagens().join("|"),
              "Crédito maior que o pedido do cliente|Crédito maior que o pedido do cliente");
    EXPECT_EQ(v("select ifnull(DtBaixaCredito, '-') from credcli where CodCred=5"), "-");
    EXPECT_TRUE(caixa.Estado.CupomAberto);
}

TEST_F(CreditoTest, TwoRegistersRacingForOneCreditOnlyOneSpendsIt) {
    // A second register on its own connection and session sells product 3, so both sales total
    // 100.
    Conexao outraConexao;
    ServidorTeste::Atual().Configura(outraConexao, banco.Nome());
    outraConexao.Connect();
    DialogosRoteirizados outrosDialogos;
    Caixa outro(outraConexao, outrosDialogos);
    outro.Sessao = {"MARIA", "8", "4", "1"};
    outro.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    outro.Tela.Edit1 = "3";
    outro.AchaProd();
    vende("3");

    // Both registers accept the credit before either finishes.
    Pagamento pagamentoA(dialogos), pagamentoB(outrosDialogos);
    FinalizacaoVenda a(caixa, pagamentoA), b(outro, pagamentoB);
    // Both windows accept credit 1 and add 50 in cash before either one finishes.
    for (auto [p, f, c] : {std::tuple{&pagamentoA, &a, &caixa}, {&pagamentoB, &b, &outro}}) {
        p->DefineValorPedido(Dinheiro::DeTexto(c->Tela.lblTotal));
        p->Tela.edtCodCredito = "1";
        f->credito().AproveitamentoDeCredito();
        p->Tela.edtDinheiro = R("50");
        p->Alterado(C::Dinheiro);
    }
    dialogos.RespondeSim();
    EXPECT_TRUE(a.btnFinalizarClick({}));
    outrosDialogos.RespondeSim();
    // The register that finishes second is refused, and its message names the first register's
    // sale. The credit is spent once and only one receivable exists.
    EXPECT_FALSE(b.btnFinalizarClick({}));
    EXPECT_TRUE(outrosDialogos.Mensagens().last().startsWith("Crédito já utilizado\r\rPEDIDO: " +
                                                             caixa.Estado.NumPedAtual));
    EXPECT_EQ(v("select count(*) from contasreceber"), "1");
    EXPECT_EQ(v("select NumPedDest from credcli where CodCred=1"), caixa.Estado.NumPedAtual);
    EXPECT_FALSE(outro.Estado.VendaFinalizada);
}

// A cashier who types a minus: no negative tender, fee or discount reaches the sale.
TEST_F(FechamentoTest, NegativeAmountsAreRefusedAndNothingIsWritten) {
    vende("3");  // 100
    const struct {
        Pagamento::Campo campo;
        const char* valor;
        const char* legenda;
    } casos[] = {
        {C::VlEntrega, "-50", "TX. ENTREGA"},
        {C::Dinheiro, "-38,70", "DINHEIRO"},
        {C::VlDesc, "-5", "DESCONTO"},
        {C::PecDesc, "-5", "DESCONTO"},
    };
    for (const auto& c : casos) {
        // Each case types a valid card payment and then one negative amount. The message names the
        // field's caption, and the sale stays open.
        recebimento.digita = {{C::Cartao, "100"}, {c.campo, c.valor}};
        encerra();
        EXPECT_EQ(dialogos.Mensagens().last(),
                  QString("Valor negativo não é aceito em ") + c.legenda + ".");
        EXPECT_TRUE(caixa.Estado.CupomAberto) << c.legenda;
    }
    EXPECT_EQ(v("select count(*) from contasreceber"), "0");
    EXPECT_EQ(v("select ifnull(Estatistica, '-') from pedido"), "-");
}

// F2 after an F6 finishing: the sale's receivables and payment rows go, its credit is free.
TEST_F(FechamentoTest, CancellingTheSaleAfterF6TakesItsPaymentAlong) {
    // Credit 1 is worth 30 (stored as -30).
    banco.ExecutaScript(
        "insert into credcli (CodCred, valor, SemCliente, dtlancamento) values (1, -30, 'S', "
        "'2026-11-01');\n");
    vende("3");
    recebimento.credito = "1";
    recebimento.digita = {{C::Dinheiro, "70"}};
    dialogos.RespondeSim();
    pagaNaJanela();  // F6: finished, still open
    ASSERT_TRUE(caixa.Estado.VendaFinalizada);
    ASSERT_EQ(v("select count(*) from contasreceber"), "1");
    dialogos.RespondeSim();
    // Cancelling removes the sale with its receivable and payment form, and frees the credit:
    // NumPedDest and DtBaixaCredito are cleared.
    caixa.CancelarCupom1Click();
    EXPECT_EQ(v("select concat(count(*), '/', (select count(*) from cadformapag), '/', (select "
                "count(*) from pedido)) from contasreceber"),
              "0/0/0");
    EXPECT_EQ(v("select concat_ws('|', ifnull(NumPedDest, '-'), ifnull(DtBaixaCredito, '-'), "
                "codcli) from credcli"),
              "-|-|0");
}

// The closing's reply lost: the sale is final on the server while the register still shows it.
// A scan, an item cancelled and the sale cancelled change it no more.
TEST_F(FechamentoTest, AFinalSaleChangesNoMore) {
    vende("3");
    // The sale is marked final behind the register, as after a lost closing reply.
    banco.ExecutaScript("update pedido set Estatistica='S';\n");
    const QString antes =
        v("select concat_ws('|', vltotal, vlliquido, (select count(*) from "
          "pedidoitens), (select qtestoque from cadprod where codprod=1)) from "
          "pedido");
    // Fails the test if the command returns normally, and otherwise expects exactly the "already
    // closed" refusal.
    auto recusa = [&](const std::function<void()>& comando) {
        try {
            comando();
            ADD_FAILURE() << "not refused";
        } catch (const ErroBanco& e) {
            EXPECT_EQ(e.Mensagem(), "Esta venda já foi encerrada.");
        }
    };
    recusa([&] { vende("1"); });
    recusa([&] { caixa.CancelarltimoItem1Click(); });
    dialogos.RespondeSim();
    recusa([&] { caixa.CancelarCupom1Click(); });
    // Totals, item count and product 1's stock are unchanged after all three refused commands.
    EXPECT_EQ(v("select concat_ws('|', vltotal, vlliquido, (select count(*) from pedidoitens), "
                "(select qtestoque from cadprod where codprod=1)) from pedido"),
              antes);
}

// F2 whose COMMIT reply was lost: the sale is gone on the server, so the next F2 only frees the
// register (a cancelled sale never keeps the register stuck).
TEST_F(FechamentoTest, ACancellingWhoseReplyWasLostFreesTheRegisterNextTime) {
    vende("3");
    int perdidas = 1;
    // Throws the lost-connection error 2013 once, after the commit has already gone through.
    banco.conexao().AposConfirmar = [&] {
        if (perdidas-- > 0) {
            throw ErroBanco("Lost connection to server during query", 2013);
        }
    };
    dialogos.RespondeSim();
    EXPECT_THROW(caixa.CancelarCupom1Click(), ErroBanco);
    // The register still shows the sale although the server has removed it.
    EXPECT_TRUE(caixa.Estado.CupomAberto);
    EXPECT_EQ(v("select count(*) from pedido"), "0");
    dialogos.RespondeSim();
    // The second F2 finds no sale, frees the register and reports success. The stock of product 3
    // is back at 100.
    caixa.CancelarCupom1Click();
    EXPECT_FALSE(caixa.Estado.CupomAberto);
    EXPECT_EQ(dialogos.Mensagens().last(), "Venda cancelada com sucesso");
    EXPECT_EQ(v("select qtestoque from cadprod where codprod=3"), "100");
    banco.conexao().AposConfirmar = nullptr;
}

// Paying and making the sale final are one transaction: the connection cut before the final
// mark leaves neither.
TEST_F(FechamentoTest, PaidAndFinalTogetherOrNeither) {
    vende("3");
    recebimento.digita = {{C::Dinheiro, "100"}};
    dialogos.RespondeSim();
    // Kills the connection before the final-mark update, twice, so the retry is cut too. Whether
    // or not ErroBanco escapes, no receivable and no final mark may remain.
    const auto cortada = banco.MataConexaoAntesDe("update pedido set vlliquido=", 2);
    try {
        encerra();
    } catch (const ErroBanco&) {
    }
    ASSERT_TRUE(*cortada);
    EXPECT_EQ(v("select concat(count(*), '/', (select ifnull(Estatistica, '-') from pedido)) from "
                "contasreceber"),
              "0/-");
}

// No box is shown while a transaction is open, a finishing without a credit touches no credit,
// and a write conflict runs the whole finishing again.
TEST_F(FechamentoTest, TheFinishingSpeaksOutsideItsTransactionAndRetriesAConflict) {
    Conexao& conexao = banco.conexao();
    // Asks the same connection whether a transaction is open, so every dialog box can be checked
    // against it.
    auto emTransacao = [&] {
        Query q(conexao);
        q.SQL = QStringList{"select @@in_transaction t"};
        q.Open();
        return q.FieldByName("t").AsInteger() != 0;
    };
    dialogos.AoExibir = [&](const DialogosRoteirizados::Exibido& e) {
        EXPECT_FALSE(emTransacao()) << e.texto.toStdString();
    };
    QStringList enviados;
    conexao.AoExecutar = [&](const QString& texto) { enviados << texto; };
    // The trigger raises deadlock 1213 on the first two cadformapag inserts. The finishing must
    // run again each time until @conflitos reaches 0.
    banco.ExecutaScript(
        "create trigger conflito before insert on cadformapag for each row begin if @conflitos > "
        "0 then set @conflitos = @conflitos - 1; signal sqlstate '40001' set mysql_errno = 1213, "
        "message_text = 'Deadlock found'; end if; end;\n"
        "set @conflitos = 2;\n");
    vende("3");
    recebimento.digita = {{C::Dinheiro, "100"}};
    dialogos.RespondeSim();
    encerra();
    EXPECT_FALSE(caixa.Estado.CupomAberto) << dialogos.Mensagens().join("|").toStdString();
    EXPECT_EQ(v("select @conflitos"), "0");
    EXPECT_EQ(contas(), "1/1/100/" + dia() + "/1");
    // No statement sent during a finishing without a credit may update credcli.
    EXPECT_TRUE(enviados.filter(QRegularExpression("^\\s*update credcli")).isEmpty());
    // AtualizaEsquema is expected to have indexed credcli.NumPedDest.
    EXPECT_EQ(v("select count(*) from information_schema.statistics where table_schema = "
                "database() and table_name = 'credcli' and column_name = 'NumPedDest'"),
              "1");

    // A final sale refused by a second window: said after the rollback.
    caixa.Estado.CupomAberto = true;
    caixa.Estado.NumPedAtual = v("select max(numped) from pedido");
    dialogos.RespondeSim();
    pagaNaJanela();
    EXPECT_EQ(dialogos.Mensagens().last(), "Esta venda já foi encerrada.");
    conexao.AoExecutar = nullptr;
}

class LiberacaoTest : public FechamentoTest {
protected:
    void SetUp() override {
        FechamentoTest::SetUp();
        // The key with which the encrypted passwords in the seed are stored.
        caixa.ChaveAES = "4321";
        // Users 4 and 5 may release, with plain and encrypted passwords. 6 lacks permission, 7 is
        // blocked by status 'N', 8 has a blank permission, and 9 is encrypted.
        banco.ExecutaScript(
            "insert into cadusuario (codusur, login, senha, status, LiberaPreco) values (4, "
            "'GERENTE', 'ger123', 'S', 'S'), (5, 'SUPERVISOR', AES_ENCRYPT('SUP9', '4321'), "
            "'S', 'S'), (6, 'MARIA', 'maria22', 'S', 'N'), (7, 'JOAO', 'joao33', 'N', 'S'), "
            "(8, 'ANA', 'ana1', 'S', ''), (9, 'LOJA', AES_ENCRYPT('abc1234', '4321'), 'S', "
            "'S');\n");
    }
    // One entry per release row. "numped = <current sale>" and "data = current_date" read as 1
    // when they match.
    QString liberacoes() {
        return v("select group_concat(concat_ws('|', codusuario, usuario, codprod, numped = " +
                 caixa.Estado.NumPedAtual +
                 ", vlPedido, vlDesconto, percDesconto, vlEntrega, vlLiquido, data = "
                 "current_date) separator ' ') from liberacaopreco");
    }
};

// A login with quotes and OR clauses is refused like a wrong password. The blank permission is
// refused without a message, and the login is trimmed. Plain passwords match regardless of case.
TEST_F(LiberacaoTest, OnlyAnAllowedUserReleases) {
    vende("3");
    Pagamento pagamento(dialogos);
    LiberacaoPreco liberacao(caixa, pagamento);
    struct Caso {
        const char *login, *senha;
        bool liberado;
        QString mensagem;
    } casos[] = {
        {"GERENTE", "errada", false, "Login ou Senha incorreta!"},
        {"GERENTE' OR '1'='1", "x' OR '1'='1", false, "Login ou Senha incorreta!"},
        {"JOAO", "JOAO33", false,
         "Este usuário está bloqueado. Procure o administrador do sistema."},
        {"MARIA", "MARIA22", false, "Este usuário não tem permissão para liberação e preços."},
        {"ANA", "ANA1", false, ""},
        {" GERENTE ", "GER123", true, ""},  // typed in upper case; plain passwords ignore case
        {"SUPERVISOR", "SUP9", true, ""},   // stored encrypted
        {"LOJA", "ABC1234", true, ""},      // encrypted as the login window types it
    };
    for (const auto& c : casos) {
        dialogos.Limpa();
        EXPECT_EQ(liberacao.btnLiberarClick(c.login, c.senha), c.liberado) << c.login;
        EXPECT_EQ(dialogos.Mensagens().join("|"), c.mensagem) << c.login;
    }
    EXPECT_EQ(liberacoes(), "") << "the attempt alone records nothing";
}

// The release is written with the finishing: a finishing refused after it leaves no row, and the
// row holds the amounts as the window shows them (12,345 % shows, and is stored, as 12,35).
TEST_F(LiberacaoTest, TheReleaseIsRecordedWithTheFinishingOnly) {
    // 24,69 off 200 is 12,345 %, shown and stored as 12,35.
    vende("3", "2");  // 200
    banco.ExecutaScript(
        "insert into credcli (CodCred, valor, CodCli, SemCliente, dtlancamento) values (1, 50, "
        "NULL, 'S', '2026-11-01');\n");
    recebimento.digita = {{C::VlDesc, "24,69"}, {C::CodCredito, "1"}, {C::Dinheiro, "125,31"}};
    recebimento.supervisor = {{"GERENTE", "GER123"}};
    // Another register spends the credit while the supervisor releases the discount.
    recebimento.aoLiberar = [this] {
        banco.ExecutaScript(
            "update credcli set NumPedDest=999, DtBaixaCredito=current_date where CodCred=1;\n");
    };
    dialogos.RespondeSim();
    dialogos.RespondeSim();
    // The credit spent during the release makes this finishing fail, so the release row it would
    // have written is not kept.
    encerra();
    EXPECT_TRUE(caixa.Estado.CupomAberto);
    EXPECT_EQ(liberacoes(), "");
    recebimento.aoLiberar = nullptr;

    recebimento.digita = {{C::VlDesc, "24,69"}, {C::Dinheiro, "175,31"}};
    dialogos.RespondeSim();
    dialogos.RespondeSim();
    encerra();
    EXPECT_FALSE(caixa.Estado.CupomAberto) << dialogos.Mensagens().join("|").toStdString();
    EXPECT_EQ(v("select concat_ws('|', codusuario, usuario, vlPedido, vlDesconto, percDesconto, "
                "vlLiquido) from liberacaopreco"),
              "4|GERENTE|200|24.69|12.35|175.31");  // who released it, not the cashier
}

TEST_F(LiberacaoTest, WrongPasswordsInARowMakeTheNextAttemptsWait) {
    vende("3");
    Pagamento pagamento(dialogos);
    LiberacaoPreco liberacao(caixa, pagamento);
    QList<int> esperas;
    liberacao.Espera = [&](int ms) { esperas << ms; };
    // The first three wrong passwords wait nothing. From the fourth on, each attempt waits 2000
    // ms, doubled each time: 2000, 4000, 8000.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(liberacao.btnLiberarClick("GERENTE", "ERRADA"));
    }
    EXPECT_EQ(esperas, (QList<int>{2000, 4000, 8000}));
    // The seventh attempt waits 16000 ms even with the right password. Success resets the count,
    // so the next wrong attempt does not wait.
    EXPECT_TRUE(liberacao.btnLiberarClick("GERENTE", "GER123"));  // waits 16 s, then passes
    EXPECT_EQ(esperas.last(), 16000);
    EXPECT_FALSE(liberacao.btnLiberarClick("GERENTE", "ERRADA"));  // counted afresh
    EXPECT_EQ(esperas.size(), 4);
    // A large argument such as 50 gives 30000 ms, so the doubling stops at that ceiling.
    EXPECT_EQ(LiberacaoPreco::EsperaAntesDaTentativa(50), 30000);
}

}  // namespace
