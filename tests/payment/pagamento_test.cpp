/*
 * Tests Pagamento's payment-window arithmetic the way a cashier drives it: set the order value,
 * write a value into a Tela field, then call Alterado with that field's Campo so the window
 * recalculates. Results are read back from Tela, and sometimes Trabalho, as text. Warnings are
 * read from the DialogosRoteirizados handed to the window, which lists the message, title and icon
 * of each dialog shown. Table-driven tests rebuild the window for every row, so rows share no
 * state.
 */
#include "payment/pagamento.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Reads comma decimals with a dot for thousands: the first test reads "1.234,56" as 1234,56.
Dinheiro R(const char* texto) {
    return Dinheiro::DeTexto(QString::fromUtf8(texto));
}

// The text form has no thousands separator or trailing zeros: 1234,56 prints "1234,56", 7,5 prints
// "7,5" and zero prints "0".
std::string T(Dinheiro v) {
    return v.ParaTexto().toStdString();
}

class PagamentoTest : public testing::Test {
protected:
    // A new window for the order value.
    void abre(const char* total) {
        // Replaces any earlier window, so each table row starts from a fresh Pagamento.
        p = std::make_unique<Pagamento>(dialogos);
        p->DefineValorPedido(R(total));
    }
    // The cashier types into a field that has the focus.
    void digita(Pagamento::Campo campo, Dinheiro TelaPagamento::*valor, const char* texto) {
        // The value is stored before Alterado runs because Alterado recalculates from what is
        // already in Tela.
        p->Tela.*valor = R(texto);
        p->Alterado(campo);
    }
    // Declared before p, so it is destroyed after the window built with it.
    DialogosRoteirizados dialogos;
    std::unique_ptr<Pagamento> p;
};

using C = Pagamento::Campo;
using TP = TelaPagamento;

TEST_F(PagamentoTest, OpensWithTheOrderValueToPay) {
    abre("1.234,56");
    // With nothing tendered, the balance opens equal to the net value.
    EXPECT_EQ(T(p->Tela.edtVlLiq), "1234,56");
    EXPECT_EQ(T(p->Tela.edtSaldo), "1234,56");
    EXPECT_EQ(T(p->Tela.edtPecDesc), "0");
    EXPECT_EQ(T(p->Tela.edtTroco), "0");
}

TEST_F(PagamentoTest, DiscountByPercentageOrAmountWithAndWithoutDeliveryFee) {
    // Each row optionally types a delivery fee, then types one of percentage, discount amount or
    // net value, and lists the three values expected afterwards.
    struct Caso {
        const char* entrega;
        C campo;
        Dinheiro TP::*valor;
        const char* digitado;
        const char *percentual, *desconto, *liquido;
    } casos[] = {
        {"0", C::PecDesc, &TP::edtPecDesc, "10", "10", "20", "180"},
        {"15", C::PecDesc, &TP::edtPecDesc, "10", "10", "20", "180"},  // the fee stays out
        {"0", C::VlDesc, &TP::edtVlDesc, "20", "10", "20", "180"},
        {"15", C::VlDesc, &TP::edtVlDesc, "20", "10", "20", "195"},  // net plus the fee
        {"0", C::PecDesc, &TP::edtPecDesc, "33,3333", "33,3333", "66,67", "133,33"},  // cents
        {"0", C::VlLiq, &TP::edtVlLiq, "150", "25", "50", "150"},
        {"15", C::VlLiq, &TP::edtVlLiq, "200", "7,5", "15", "200"},  // the fee left out
        {"15", C::VlLiq, &TP::edtVlLiq, "215", "0", "0", "215"},
    };
    // Worked rows on an order of 200: a net of 150 gives a discount of 50 and 50/200 = 25%. With a
    // fee of 15, a net of 200 gives 200 + 15 − 200 = 15 and 15/200 = 7,5%. 33,3333% gives 66,666…,
    // rounded to 66,67, and a net of 133,33.
    for (const auto& c : casos) {
        abre("200");
        // The fee is typed only when the row has one.
        if (QString(c.entrega) != "0") {
            digita(C::VlEntrega, &TP::edtVlEntrega, c.entrega);
        }
        digita(c.campo, c.valor, c.digitado);
        EXPECT_EQ(T(p->Tela.edtPecDesc), c.percentual) << c.digitado << " fee " << c.entrega;
        EXPECT_EQ(T(p->Tela.edtVlDesc), c.desconto) << c.digitado << " fee " << c.entrega;
        EXPECT_EQ(T(p->Tela.edtVlLiq), c.liquido) << c.digitado << " fee " << c.entrega;
        // With nothing tendered, the balance follows the net value.
        EXPECT_EQ(T(p->Tela.edtSaldo), c.liquido);
    }
}

// 36,89 of goods, a 5,00 fee, then an exchange credit: the credit pays part of the 41,89 owed and
// the discount stays 0 (it once became -5,00, printed "--5,00" with 46,89 to receive).
TEST_F(PagamentoTest, AnExchangeCreditAfterAFeePaysPartOfWhatIsOwed) {
    // 36,89 + 5 = 41,89 owed. A credit of 20 leaves 41,89 − 20 = 21,89 to pay, while the net and
    // the discount stay as they were.
    abre("36,89");
    digita(C::VlEntrega, &TP::edtVlEntrega, "5");
    EXPECT_EQ(T(p->Tela.edtVlLiq), "41,89");
    // The credit code goes in before its value, each followed by its own Alterado call.
    p->Tela.edtCodCredito = "7";
    p->Alterado(C::CodCredito);
    digita(C::VlCredito, &TP::edtVlCredito, "20");
    EXPECT_EQ(T(p->Tela.edtVlDesc), "0");
    EXPECT_EQ(T(p->Tela.edtPecDesc), "0");
    EXPECT_EQ(T(p->Tela.edtVlLiq), "41,89");
    EXPECT_EQ(T(p->Tela.edtSaldo), "21,89");
    // An empty name means no field is negative.
    EXPECT_EQ(p->CampoNegativo(), "");
}

TEST_F(PagamentoTest, TendersAboveTheNetValueAreCutWithTheirMessage) {
    struct Caso {
        // Fields written straight into Tela without Alterado, so they only count once the typed
        // field triggers a recalculation.
        std::vector<std::pair<Dinheiro TP::*, const char*>> antes;
        C campo;
        Dinheiro TP::*valor;
        const char* digitado;
        QStringList mensagens;
        const char *cartao, *debito, *pix, *promissoria;
    } casos[] = {
        {{},
         C::Cartao,
         &TP::EdtCartao,
         "150",
         {"Valor do Cartão de Crédito o valor da venda"},
         "100",
         "0",
         "0",
         "0"},
        {{},
         C::Debito,
         &TP::edtDebito,
         "150",
         {"Valor do Cartão de Débito ultrapassa o valor da venda"},
         "0",
         "100",
         "0",
         "0"},
        {{},
         C::PIX,
         &TP::edtPIX,
         "100,01",
         {"Valor do PIX ultrapassa o valor da venda"},
         "0",
         "0",
         "100",
         "0"},
        {{{&TP::EdtCartao, "60"}},
         C::Debito,
         &TP::edtDebito,
         "50",
         {"Valor dos Cartões ultrapassa o valor da venda"},
         "100",
         "0",
         "0",
         "0"},
        {{{&TP::edtPIX, "30"}},
         C::Promissoria,
         &TP::edtPromissoria,
         "80",
         {"Valor dos Cartões ultrapassa o valor da venda"},
         "100",
         "0",
         "0",
         "0"},
        // A promissory note above the net value: the card check runs first.
        {{},
         C::Promissoria,
         &TP::edtPromissoria,
         "150",
         {"Valor do Cartão de Crédito o valor da venda",
          "Valor da Promissória ultrapassa o valor da venda",
          "Valor dos Cartões ultrapassa o valor da venda"},
         "100",
         "0",
         "0",
         "0"},
    };
    // The order is 100 in every row. For example, 60 on card plus 50 on debit makes 110, so the
    // debit is cut to 0. In each row the expected tenders sum to exactly 100, leaving a balance of
    // 0.
    for (const auto& c : casos) {
        abre("100");
        for (const auto& [valor, texto] : c.antes) {
            p->Tela.*valor = R(texto);
        }
        // Drops anything recorded before the typed field, so only that field's messages are
        // compared, in order.
        dialogos.Limpa();
        digita(c.campo, c.valor, c.digitado);
        EXPECT_EQ(dialogos.Mensagens(), c.mensagens) << c.digitado;
        // Every warning must carry this title and the warning icon.
        for (const auto& e : dialogos.Exibidos()) {
            EXPECT_EQ(e.titulo, "Atenção");
            EXPECT_EQ(e.icone, Icone::Aviso);
        }
        EXPECT_EQ(T(p->Tela.EdtCartao), c.cartao) << c.digitado;
        EXPECT_EQ(T(p->Tela.edtDebito), c.debito) << c.digitado;
        EXPECT_EQ(T(p->Tela.edtPIX), c.pix) << c.digitado;
        EXPECT_EQ(T(p->Tela.edtPromissoria), c.promissoria) << c.digitado;
        EXPECT_EQ(T(p->Tela.edtSaldo), "0") << c.digitado;
    }
}

TEST_F(PagamentoTest, CashAndCreditAboveTheBalanceGiveChange) {
    // 100 in cash against 83,33 owed gives 100 − 83,33 = 16,67 change. Adding 50 on card leaves
    // only 33,33 for the cash, so the change grows to 100 − 33,33 = 66,67.
    abre("83,33");
    digita(C::Dinheiro, &TP::edtDinheiro, "100");
    EXPECT_EQ(T(p->Tela.edtTroco), "16,67");
    EXPECT_EQ(T(p->Tela.edtSaldo), "0");
    EXPECT_TRUE(dialogos.Mensagens().isEmpty());
    digita(C::Cartao, &TP::EdtCartao, "50");
    EXPECT_EQ(T(p->Tela.edtTroco), "66,67");
    // Trabalho holds the same change and card totals as Tela after the recalculation.
    EXPECT_EQ(T(p->Trabalho.troco), "66,67");
    EXPECT_EQ(T(p->Trabalho.cartao), "50");
}

TEST_F(PagamentoTest, AnOrderOfZeroDividesToZero) {
    abre("0");
    // On a zero order the percentage stays 0 rather than dividing by zero, and the net becomes 0 −
    // 5 = −5.
    digita(C::VlDesc, &TP::edtVlDesc, "5");
    EXPECT_EQ(T(p->Tela.edtPecDesc), "0");
    EXPECT_EQ(T(p->Tela.edtVlLiq), "-5");
}

}  // namespace

// The percentage checked against the allowed maximum is the discount on the order's goods,
// whatever field it was typed in: a negative fee cannot hide one.
TEST(PagamentoPercentual, TheDiscountActuallyGivenIsChecked) {
    DialogosRoteirizados dialogos;
    Pagamento p(dialogos);
    p.DefineValorPedido(Dinheiro::DeTexto("100"));
    p.Tela.edtVlDesc = Dinheiro::DeTexto("15");
    p.Alterado(Pagamento::Campo::VlDesc);
    // 15 off 100 is 15%.
    EXPECT_EQ(p.PercentualDado(), Dinheiro::DeTexto("15"));
    p.Tela.edtVlEntrega = Dinheiro::DeTexto("10");  // a fee takes nothing off
    p.Alterado(Pagamento::Campo::VlEntrega);
    EXPECT_EQ(p.PercentualDado(), Dinheiro::DeTexto("15"));
    EXPECT_EQ(p.CampoNegativo(), "");
    // With the discount cleared, a fee of −50 takes 50 off 100. The shown percentage stays at the
    // default, but PercentualDado counts it as 50% and CampoNegativo names the fee field.
    p.Tela.edtVlDesc = Dinheiro();
    p.Tela.edtVlEntrega = Dinheiro::DeTexto("-50");
    p.Alterado(Pagamento::Campo::VlEntrega);
    EXPECT_EQ(p.Tela.edtPecDesc, Dinheiro());
    EXPECT_EQ(p.PercentualDado(), Dinheiro::DeTexto("50"));
    EXPECT_EQ(p.CampoNegativo(), "TX. ENTREGA");
}
