/*
 * Carries out the payment window's arithmetic on the amounts held in Tela. Alterado runs a field's
 * discount handler and then CalculaSaldo, which reconciles the tenders against the net value,
 * records each amount in Trabalho and sets balance and change. Arithmetic that overflows or
 * divides by zero gives 0 rather than an exception. Every cut made to a tender is written back to
 * Tela, and the cashier is told with a warning dialog.
 */
#include "pagamento.h"

#include "registro/dialogos.h"

namespace {

// The value 100 in fixed-point units, used as the divisor that turns a percentage times an amount
// into an amount.
const Dinheiro kCem = Dinheiro::DeUnidades(100 * Dinheiro::Escala);

// A step that fails (a division by zero, a value out of range) gives 0.
Dinheiro percentual(Dinheiro parte, Dinheiro todo) {
    try {
        // For example, a part of 15 over a whole of 150 gives 1500 / 150 = 10. A whole of zero
        // gives 0.
        return (parte * 100).Dividido(todo).value_or(Dinheiro());
    } catch (const std::overflow_error&) {
        return Dinheiro();
    }
}

}  // namespace

void Pagamento::aviso(const QString& texto) {
    dialogos_.Mensagem("Atenção", texto, Icone::Aviso);
}

void Pagamento::DefineValorPedido(Dinheiro total) {
    Tela.edtVlPedido = total;
    Alterado(Campo::VlPedido);
}

// CodCredito holds text and no amount, so it reads as 0 and its handlers never run a second time.
Dinheiro Pagamento::valorDe(Campo campo) const {
    switch (campo) {
        case Campo::PecDesc:
            return Tela.edtPecDesc;
        case Campo::VlDesc:
            return Tela.edtVlDesc;
        case Campo::VlEntrega:
            return Tela.edtVlEntrega;
        case Campo::VlLiq:
            return Tela.edtVlLiq;
        case Campo::Dinheiro:
            return Tela.edtDinheiro;
        case Campo::Cartao:
            return Tela.EdtCartao;
        case Campo::Debito:
            return Tela.edtDebito;
        case Campo::PIX:
            return Tela.edtPIX;
        case Campo::Promissoria:
            return Tela.edtPromissoria;
        case Campo::VlPedido:
            return Tela.edtVlPedido;
        case Campo::VlCredito:
            return Tela.edtVlCredito;
        case Campo::CodCredito:
            break;
    }
    return Dinheiro();
}

void Pagamento::Alterado(Campo campo) {
    const Dinheiro antes = valorDe(campo);
    // A second run happens at most once, and only when the first run changed this same field, for
    // example when CalculaSaldo cut a tender to the net value.
    executaTratadores(campo);
    if (valorDe(campo) != antes) {
        executaTratadores(campo);
    }
}

void Pagamento::executaTratadores(Campo campo) {
    switch (campo) {
        case Campo::PecDesc:
            CalculaDesconto3();
            break;
        case Campo::VlDesc:
        case Campo::VlEntrega:
        case Campo::VlPedido:
            CalculaDesconto();
            break;
        case Campo::VlLiq:
        case Campo::CodCredito:
        case Campo::VlCredito:
            CalculaDesconto2();
            break;
        // Dinheiro and the other tender fields run no discount handler, only CalculaSaldo.
        default:
            break;
    }
    CalculaSaldo();
}

// For example, an order of 200, a fee of 10 and a discount of 20 give 10 percent and a net value
// of 190. The percentage is taken on the order alone, without the fee.
void Pagamento::CalculaDesconto() {
    const Dinheiro pedido = Tela.edtVlPedido;
    Tela.edtPecDesc = percentual(Tela.edtVlDesc, pedido);
    try {
        Tela.edtVlLiq = pedido + Tela.edtVlEntrega - Tela.edtVlDesc;
    } catch (const std::overflow_error&) {
        Tela.edtVlLiq = Dinheiro();
    }
}

// The delivery fee is charged on top of the goods: the discount is what the net value leaves out
// of both, so a fee is never turned into a negative discount. A negative fee (refused at the
// finish) counts as nothing charged, so it cannot hide a discount either.
Dinheiro Pagamento::descontoNoLiquido() const {
    try {
        // For example, an order of 100, a fee of 10 and a net value of 95 give a discount of 15.
        // With a fee of -5 the same net value gives a discount of 5.
        return Tela.edtVlPedido + std::max(Tela.edtVlEntrega, Dinheiro()) - Tela.edtVlLiq;
    } catch (const std::overflow_error&) {
        return Dinheiro();
    }
}

void Pagamento::CalculaDesconto2() {
    const Dinheiro desconto = descontoNoLiquido();
    Tela.edtPecDesc = percentual(desconto, Tela.edtVlPedido);
    Tela.edtVlDesc = desconto;
}

// For example, 10 percent of 99.99 is 9.999, which is rounded to 10.00 and leaves a net value of
// 89.99. On overflow the discount stays 0 and the net value equals the order value.
void Pagamento::CalculaDesconto3() {
    const Dinheiro pedido = Tela.edtVlPedido;
    Dinheiro desconto;
    try {
        // Money is kept in cents: a discount of fractions of a cent would leave receivables
        // that do not add up to the net value the sale is closed with.
        desconto = Tela.edtPecDesc.Vezes(pedido).Dividido(kCem).value_or(Dinheiro()).Arredondado(2);
    } catch (const std::overflow_error&) {
    }
    Tela.edtVlLiq = pedido - desconto;
    Tela.edtVlDesc = desconto;
}

void Pagamento::CalculaSaldo() {
    Copias& c = Trabalho;
    // Resetting the copies makes the change start at 0 on every run.
    c = Copias{};
    c.desconto = Tela.edtVlDesc;
    c.liquido = Tela.edtVlLiq;
    c.dinheiro = Tela.edtDinheiro;
    c.cartao = Tela.EdtCartao;
    c.debito = Tela.edtDebito;
    c.pix = Tela.edtPIX;
    c.credito = Tela.edtVlCredito;
    c.promissoria = Tela.edtPromissoria;

    // Credit card plus promissory above the net value cuts the card alone to the net value. A
    // promissory note that is still too large is cut by the next check.
    if (c.liquido < c.cartao + c.promissoria) {
        aviso("Valor do Cartão de Crédito o valor da venda");
        c.cartao = Tela.EdtCartao = c.liquido;
    }
    if (c.liquido < c.promissoria) {
        aviso("Valor da Promissória ultrapassa o valor da venda");
        c.promissoria = Tela.edtPromissoria = c.liquido;
    }
    if (c.liquido < c.debito) {
        aviso("Valor do Cartão de Débito ultrapassa o valor da venda");
        c.debito = Tela.edtDebito = c.liquido;
    }
    if (c.liquido < c.pix) {
        aviso("Valor do PIX ultrapassa o valor da venda");
        c.pix = Tela.edtPIX = c.liquido;
    }
    // When the card tenders together still exceed the net value, a positive card, debit or PIX
    // amount wins: the whole net value goes to the credit card and the rest is zeroed. Otherwise
    // the promissory note takes it all.
    if (c.liquido < c.cartao + c.debito + c.pix + c.promissoria) {
        if (c.cartao + c.debito + c.pix > Dinheiro()) {
            aviso("Valor dos Cartões ultrapassa o valor da venda");
            c.cartao = Tela.EdtCartao = c.liquido;
            c.debito = Tela.edtDebito = Dinheiro();
            c.pix = Tela.edtPIX = Dinheiro();
            c.promissoria = Tela.edtPromissoria = Dinheiro();
        } else if (c.promissoria > Dinheiro()) {
            aviso("Valor da Promissória ultrapassa o valor da venda");
            c.cartao = Tela.EdtCartao = Dinheiro();
            c.debito = Tela.edtDebito = Dinheiro();
            c.pix = Tela.edtPIX = Dinheiro();
            c.promissoria = Tela.edtPromissoria = c.liquido;
        }
    }
    // Cash and exchange credit are never cut, so an excess over the net value becomes change. For
    // example, a net value of 100 with 120 in cash gives a balance of -20, which turns into 20 in
    // change and a balance of 0.
    c.saldo = c.liquido - (c.debito + c.cartao + c.dinheiro + c.pix + c.credito + c.promissoria);
    if (c.saldo < Dinheiro()) {
        c.troco = -c.saldo;
        c.saldo = Dinheiro();
    }
    Tela.edtSaldo = c.saldo;
    Tela.edtTroco = c.troco;
}

QString Pagamento::CampoNegativo() const {
    const Dinheiro zero;
    // Only the first negative amount is reported, in this order. "% DESCONTO" is not checked.
    const std::pair<const char*, Dinheiro> campos[] = {{"TX. ENTREGA", Tela.edtVlEntrega},
                                                       {"DINHEIRO", Tela.edtDinheiro},
                                                       {"CARTÃO DE CRÉDITO", Tela.EdtCartao},
                                                       {"CARTÃO DE DÉBITO", Tela.edtDebito},
                                                       {"PIX", Tela.edtPIX},
                                                       {"PROMISSÓRIA", Tela.edtPromissoria},
                                                       {"VALOR CRÉDITO", Tela.edtVlCredito},
                                                       {"VALOR LÍQUIDO", Tela.edtVlLiq}};
    for (const auto& [legenda, valor] : campos) {
        if (valor < zero) {
            return QString::fromUtf8(legenda);
        }
    }
    // The discount is checked after the net value, so a negative net value is reported before a
    // negative discount.
    if (Tela.edtVlDesc < zero) {
        return QStringLiteral("DESCONTO");
    }
    return {};
}

Dinheiro Pagamento::PercentualDado() const {
    // Taking the larger figure means that lowering the net value by hand, without touching "%
    // DESCONTO", still counts against the maximum.
    return std::max(Tela.edtPecDesc, percentual(descontoNoLiquido(), Tela.edtVlPedido));
}
