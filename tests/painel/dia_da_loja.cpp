/*
 * Builds one shop day by driving the register's own classes against a BancoTeste database: the
 * constructor brings the schema up, inserts the shop's rows and prepares registers 3 and 5, and
 * Vende runs the day's shifts and sales. Each sale goes through venda, which types the items,
 * stores the wanted payment in pagamento_ and calls FechamentoVenda. The payment window is
 * replaced by the MostraDescEspecial callback that prepara installs, and that callback reads
 * pagamento_, so pagamento_ must be set before the sale is closed.
 */
#include "dia_da_loja.h"

#include "contingency/resolucao_retidas.h"
#include "locais/diario_local.h"
#include "payment/fechamento_venda.h"
#include "payment/finalizacao_venda.h"
#include "payment/liberacao_preco.h"
#include "payment/pagamento.h"
#include "servidor/atualizacao_esquema.h"

#include <gtest/gtest.h>

namespace {

// Amounts are written with a decimal comma, as in "68,20", and parsed by Dinheiro::DeTexto.
Dinheiro R(const QString& texto) {
    return Dinheiro::DeTexto(texto);
}

QDateTime agora() {
    return QDateTime::currentDateTime();
}

}  // namespace

DiaDaLoja::DiaDaLoja(BancoTeste& b) : banco(b) {
    // The schema must be updated before the script runs, or its tables and columns would be
    // missing.
    AtualizaEsquema(banco.conexao());
    // The passwords are encrypted with '4321', the key prepara gives both registers; CHEFE's is
    // stored as plain text. Credit 1 (-50, with no customer) is the exchange credit that one of
    // register 3's sales uses.
    banco.ExecutaScript(
        "insert into cadparametros (versao, RecebeCaixa) values ('1', 'S');\n"
        "insert into cadparametos (codfilial, CodCliConsumidor, MaxDescPed, ControlaCaixa, "
        "LimiteDiferencaCaixa) values (1, 1, 10, 'S', 5);\n"
        "insert into cadcliente (codcli, cliente, cidade, cpf) values (1, 'CONSUMIDOR', '', ''), "
        "(2, 'MARIA', 'CAMPINAS', '529.982.247-25');\n"
        "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D'), (2, 'CARTAO', "
        "'CC'), (3, 'DEBITO', 'CD'), (4, 'PIX', 'PX'), (5, 'PROMISSORIA', 'PR');\n"
        "insert into cadprod (codprod, descricao, und, punit, pcusto, qtestoque) values (1, "
        "'QUEIJO', 'UN', 45.50, 30, 100), (2, 'FEIJAO', 'UN', 33.33, 20, 100), (3, 'CAFE', 'UN', "
        "100, 60, 100), (4, 'BANANA', 'KG', 5.99, 3, 100);\n"
        "insert into cadperfil (codperfil, descricao) values (1, 'LOJA');\n"
        "insert into cadusuario (codusur, login, senha, perfil, status, LiberaPreco) values "
        "(7, 'CAIXA', AES_ENCRYPT('caixa', '4321'), 1, 'S', 'N'), (9, 'GERENTE', "
        "AES_ENCRYPT('gerente', '4321'), 1, 'S', 'S'), (10, 'CHEFE', 'chefe', 1, 'S', 'S'), "
        "(11, 'BLOQUEADO', AES_ENCRYPT('bloqueado', '4321'), 1, 'N', 'S');\n"
        "insert into credcli (CodCred, valor, CodCli, SemCliente, dtlancamento) values (1, -50, "
        "NULL, 'S', '2026-11-01');\n");
    // Both registers share the one connection and the one CaixaQueConfirma, so every message from
    // either register ends up in dialogos.mensagens.
    prepara(caixa3, "3");
    prepara(caixa5, "5");
}

void DiaDaLoja::prepara(Caixa& caixa, const QString& numero) {
    // "CAIXA" and "7" match user 7 in cadusuario; numero is the register's own number.
    caixa.Sessao = {"CAIXA", "7", numero, "1"};
    caixa.ChaveAES = QStringLiteral("4321");
    caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    caixa.ImprimirCupomNoFiscal = [] {};
    // Stands in for the payment window: each call builds a fresh Pagamento and FinalizacaoVenda on
    // this register and fills them from pagamento_ as venda left it.
    caixa.MostraDescEspecial = [this, &caixa] {
        const Pagamento_& p = pagamento_;
        Pagamento pagamento(dialogos);
        FinalizacaoVenda finalizacao(caixa, pagamento);
        // A release is attempted only when the sale asks for a supervisor, and it is granted by
        // GERENTE, whose row has LiberaPreco 'S'.
        finalizacao.MostraLiberacaoPreco = [this, &caixa, &pagamento] {
            return pagamento_.supervisor &&
                   LiberacaoPreco(caixa, pagamento).btnLiberarClick("GERENTE", "gerente");
        };
        // The order's value is read from the total on screen before any field is typed.
        pagamento.DefineValorPedido(Dinheiro::DeTexto(caixa.Tela.lblTotal));
        using C = Pagamento::Campo;
        // The credit is applied before the tender fields, so they are typed against what the
        // credit leaves to pay.
        if (!p.credito.isEmpty()) {
            pagamento.Tela.edtCodCredito = p.credito;
            finalizacao.credito().AproveitamentoDeCredito();
        }
        // The discount comes first so that the tenders are typed after it.
        const std::pair<C, QString> campos[] = {
            {C::PecDesc, p.desconto}, {C::Dinheiro, p.dinheiro}, {C::Cartao, p.cartao},
            {C::Debito, p.debito},    {C::PIX, p.pix},           {C::Promissoria, p.promissoria}};
        for (const auto& [campo, texto] : campos) {
            if (texto.isEmpty()) {
                continue;
            }
            TelaPagamento& t = pagamento.Tela;
            // PecDesc, Dinheiro, Cartao, Debito and PIX each name their own field; any other field
            // falls through to edtPromissoria.
            Dinheiro* alvo = campo == C::PecDesc    ? &t.edtPecDesc
                             : campo == C::Dinheiro ? &t.edtDinheiro
                             : campo == C::Cartao   ? &t.EdtCartao
                             : campo == C::Debito   ? &t.edtDebito
                             : campo == C::PIX      ? &t.edtPIX
                                                    : &t.edtPromissoria;
            *alvo = R(texto);
            // Tells Pagamento which field changed, as typing into it would.
            pagamento.Alterado(campo);
        }
        EntradaFinalizacao entrada;
        entrada.spParcelas = p.parcelas;
        if (!p.pix.isEmpty()) {
            entrada.txidPix = QStringLiteral("PAINEL0001");  // the code shown, confirmed
        }
        if (p.cliente) {
            entrada.edtCliente = QStringLiteral("MARIA");
        }
        // A failed finalization leaves the sale unfinished, and venda's check on CupomAberto then
        // fails.
        if (!finalizacao.btnFinalizarClick(entrada)) {
            caixa.Estado.VendaFinalizada = false;
        }
    };
}

void DiaDaLoja::venda(Caixa& caixa, const std::vector<std::pair<QString, QString>>& itens,
                      const Pagamento_& pagamento) {
    for (const auto& [codigo, quantidade] : itens) {
        // Quantity, then code, then AchaProd, once for each item; an empty list adds nothing and
        // only closes what is already on the receipt.
        caixa.Tela.EditNum15 = quantidade;
        caixa.Tela.Edit1 = codigo;
        caixa.AchaProd();
    }
    // The customer query is switched to MARIA (2) for this sale and set back to the consumer (1)
    // afterwards, but it is not reopened.
    if (pagamento.cliente) {
        caixa.qryCliente.Close();
        caixa.qryCliente.SQL = QStringList{"select * from cadcliente where codcli=2"};
        caixa.qryCliente.Open();
    }
    // Must come before EncerrarVenda1Click, because the payment callback reads it.
    pagamento_ = pagamento;
    FechamentoVenda(caixa).EncerrarVenda1Click();
    // As a gtest ASSERT it leaves only venda, not Vende; the message lists every dialog text seen
    // so far.
    ASSERT_FALSE(caixa.Estado.CupomAberto) << dialogos.mensagens.join('|').toStdString();
    if (pagamento.cliente) {
        caixa.qryCliente.Close();
        caixa.qryCliente.SQL = QStringList{"select * from cadcliente where codcli=1"};
    }
}

void DiaDaLoja::Vende() {
    // Register 5: 50,00 of float, a cash sale, a drop of 20,00; 75,50 expected, 68,20 counted.
    const Turno t5 = turno5.Abre(7, R("50"), agora().addSecs(-20));
    venda(caixa5, {{"1", "1"}}, {.dinheiro = "50"});
    turno5.Movimenta(t5, {'S', R("20"), "COFRE", "CAIXA", agora()}, 7, "painel-s5");
    // Expected cash: 50 of float + 45,50 of QUEIJO - 20 of drop = 75,50; counting 68,20 leaves the
    // register 7,30 short.
    const auto linhas = turno5.Confere(t5, {{"D", R("68,20")}});
    turno5.RegistraContagem(t5, linhas, agora());
    // 7 and 9 are the user codes of CAIXA and GERENTE.
    turno5.Fecha(t5, linhas, R("50"), 7, 9, agora());

    // Register 3, open: 100,00 of float.
    const Turno t3 = turno3.Abre(7, R("100"), agora().addSecs(-10));
    // BANANA is sold by the KG: 2 × 5,99 = 11,98, so 20 in cash gives 8,02 of change.
    venda(caixa3, {{"4", "2"}}, {.dinheiro = "20"});   // 11,98, change 8,02
    venda(caixa3, {{"3", "1"}}, {.cartao = "100"});    // credit card
    venda(caixa3, {{"2", "1"}}, {.debito = "33,33"});  // debit card
    venda(caixa3, {{"1", "1"}}, {.pix = "45,50"});     // PIX
    venda(caixa3, {{"3", "1"}}, {.promissoria = "100", .cliente = true});
    venda(caixa3, {{"3", "1"}}, {.dinheiro = "50", .credito = "1"});  // exchange credit 50,00
    // 10,01 is just over the MaxDescPed of 10 set in the parameters, and supervisor makes the
    // callback ask GERENTE for a release.
    venda(caixa3, {{"3", "1"}}, {.dinheiro = "100", .desconto = "10,01", .supervisor = true});
    // An item cancelled (F7) before the payment.
    for (const char* codigo : {"2", "1"}) {
        caixa3.Tela.EditNum15 = "1";
        caixa3.Tela.Edit1 = codigo;
        caixa3.AchaProd();
    }
    // Removes the last item typed (1, QUEIJO), so the following venda with no items closes
    // FEIJAO's 33,33 in cash.
    caixa3.CancelarltimoItem1Click();
    venda(caixa3, {}, {.dinheiro = "33,33"});
    // A whole sale cancelled (F2).
    caixa3.Tela.EditNum15 = "1";
    caixa3.Tela.Edit1 = "1";
    caixa3.AchaProd();
    caixa3.CancelarCupom1Click();
    ASSERT_FALSE(caixa3.Estado.CupomAberto);
    turno3.Movimenta(t3, {'S', R("30"), "COFRE", "CAIXA", agora()}, 7, "painel-s3");

    // A sale of register 3's journal the server refused, set aside by the supervisor.
    DiarioLocal diario(pasta.filePath("contingencia.sqlite"));
    // The journal is opened and finished without items, then given the server's refusal as its
    // error.
    const qint64 local = diario.AbreVenda();
    diario.Encerra(local);
    diario.MarcaErro(local, QStringLiteral("conflito: o pedido 999 tem a mesma chave"));
    ContingenciaDoCaixa::VendaRetida retida;
    retida.local = local;
    // The sale is set aside under the provisional number the journal gives it.
    retida.provisorio = diario.Le(local)->Provisorio();
    retida.total = R("20");
    ResolucaoRetidas(banco.conexao(), diario, 3)
        .PoeDeLado(retida, QStringLiteral("CLIENTE DESISTIU"), {9, QStringLiteral("GERENTE")});
}
