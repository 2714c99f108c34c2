/*
 * Finishes the payment window's receipt of a sale. btnFinalizarClick validates the screen, asks
 * the cashier, works out the installments and then writes the payment. In contingency the payment
 * goes into the journal; online, one transaction locks the sale row, has the server check the sale
 * and its item list, replaces the receivables, updates the sale summary and commissions, records
 * the PIX charge, claims the exchange credit and the customer, and marks the sale final when this
 * finishing also closes it. A refusal is thrown as Recusa or returned by the server as error 1644
 * with one of two known messages, and mostraRecusa shows it after the rollback.
 */
#include "finalizacao_venda.h"

#include "pagamento_registrado.h"
#include "selling/contingencia_do_caixa.h"

#include "busca_cliente.h"
#include "comissoes.h"
#include "fechamento_venda.h"
#include "liberacao_preco.h"
#include "lucro.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "selling/configuracoes.h"
#include "selling/pagamento_da_venda.h"
#include "servidor/comando_feito.h"
#include "servidor/erro_banco.h"
#include "servidor/transacao.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

#include <QDate>

namespace {

const char* kAtencao = "Atenção";
// Kept as QStrings to compare with the text of the server's error, which carries the same
// messages.
const QString kVendaEncerrada = QString::fromUtf8(Caixa::kVendaEncerrada);
const QString kListaDesatualizada = QString::fromUtf8(Caixa::kListaDesatualizada);
// The %1 is filled with the feature that needs the server, e.g. "O crédito de troca".
const QString kSemServidor =
    QStringLiteral("%1 precisa do servidor de dados, e o caixa está em contingência.");

// A finishing refused inside its transaction: thrown to roll it back.
struct Recusa {};

// An amount as the sale's rows keep it: in cents.
double numero(Dinheiro valor) {
    // E.g. an amount of 12.345 is written as 12.35 (or as the rounding of Arredondado gives it),
    // as a double for the query parameter.
    return valor.Arredondado(2).ParaDouble();
}

// An empty field is written as an empty text, not as null.
QString texto(const QString& campo) {
    // isNull, not isEmpty: a null text from an untouched field becomes the empty literal, so the
    // column gets "" rather than NULL.
    return campo.isNull() ? QStringLiteral("") : campo;
}

}  // namespace

// The credit helper shares this finishing's register and payment window, so its aceito_ is the
// credit this window accepted.
FinalizacaoVenda::FinalizacaoVenda(Caixa& caixa, Pagamento& pagamento)
    : caixa_(caixa), pagamento_(pagamento), credito_(caixa, pagamento) {}

// The percentage is cleared and the discount and then the balance are worked out again from it.
void FinalizacaoVenda::zeraPercentual() {
    pagamento_.Tela.edtPecDesc = Dinheiro();
    pagamento_.CalculaDesconto3();
    pagamento_.CalculaSaldo();
}

bool FinalizacaoVenda::btnFinalizarClick(const EntradaFinalizacao& entrada) {
    Dialogos& dialogos = caixa_.dialogos();
    EstadoCaixa& estado = caixa_.Estado;
    const TelaPagamento& tela = pagamento_.Tela;
    bool fechaJanela = false;

    // The bound includes the delivery fee: with order 100, delivery 10 and discount 5, a credit
    // above 105 is refused.
    if (tela.edtVlCredito > tela.edtVlPedido + tela.edtVlEntrega - tela.edtVlDesc) {
        dialogos.Mensagem(kAtencao, "Crédito maior que o pedido do cliente", Icone::Aviso);
        return false;
    }
    // CampoNegativo returns the name of the first negative field, or an empty text when none is
    // negative.
    if (const QString campo = pagamento_.CampoNegativo(); !campo.isEmpty()) {
        dialogos.Mensagem(kAtencao, "Valor negativo não é aceito em " + campo + ".", Icone::Aviso);
        return false;
    }
    if (caixa_.EmContingencia() && tela.edtVlCredito > Dinheiro()) {
        dialogos.Mensagem(kAtencao, kSemServidor.arg("O crédito de troca"), Icone::Aviso);
        return false;
    }
    // These copies are made before the checks below, so a finishing refused later still leaves the
    // screen's amounts in Estado.
    estado.PagoCartaoCredito = tela.EdtCartao;
    estado.PagoDebito = tela.edtDebito;
    estado.PagoPix = tela.edtPIX;
    // The PIX ids are kept only with a positive PIX amount; otherwise they are cleared.
    estado.TxidPix = tela.edtPIX > Dinheiro() ? entrada.txidPix : QString();
    estado.E2eIdPix = tela.edtPIX > Dinheiro() ? entrada.e2eidPix : QString();
    estado.PagoDinheiro = tela.edtDinheiro;
    estado.TrocoVenda = pagamento_.Trabalho.troco;
    estado.LiquidoVenda = pagamento_.Trabalho.liquido;
    // Any leftover balance, positive or negative, blocks the finishing.
    if (tela.edtSaldo != Dinheiro()) {
        dialogos.Mensagem(kAtencao, "Saldo a parcelar pendende", Icone::Aviso);
        return false;
    }
    // Nobody saw a PIX that no charge confirmed: it never pays a sale.
    if (tela.edtPIX > Dinheiro() && entrada.txidPix.isEmpty()) {
        dialogos.Mensagem(kAtencao,
                          "O PIX de " + FormatFloat("##,##0.00", tela.edtPIX.ParaDouble()) +
                              " não foi confirmado: tecle Enter em \"PIX\" para mostrar o código "
                              "ao cliente, ou apague o valor do PIX.",
                          Icone::Aviso);
        return false;
    }
    // The note's customer is checked before the cashier is asked to close: a "Yes" is never
    // followed by a refusal.
    if (!caixa_.qryCliente.Active()) {
        // The customer query is opened as it stands when closed, so the promissory check reads a
        // current row.
        caixa_.Le(caixa_.qryCliente);
    }
    if (!clienteDaPromissoriaIdentificado()) {
        return false;
    }
    if (!dialogos.Pergunta(kAtencao, "Encerrar recebimento?", Icone::Pergunta)) {
        return false;
    }

    // True unless the over-limit path below finds no release.
    DescontoLiberado = true;
    bool liberado = false;  // by a supervisor: recorded with the finishing
    // No limit configured reads as zero, and a zero limit skips both discount checks.
    const Dinheiro maxDesc = DescontoMaximo().value_or(Dinheiro());
    // Over the limit in contingency: no supervisor release is possible, so the percentage is
    // dropped.
    if (maxDesc > Dinheiro() && pagamento_.PercentualDado() > maxDesc && caixa_.EmContingencia()) {
        dialogos.Mensagem(kAtencao, kSemServidor.arg("A liberação de desconto"), Icone::Aviso);
        zeraPercentual();
        return false;
    }
    if (maxDesc > Dinheiro() && pagamento_.PercentualDado() > maxDesc) {
        if (!dialogos.Pergunta(kAtencao, "Desconto não permitido. Deseja liberar mesmo assim?",
                               Icone::Pergunta)) {
            zeraPercentual();
            return false;
        }
        // An unset MostraLiberacaoPreco counts as a refused release.
        DescontoLiberado = liberado = MostraLiberacaoPreco && MostraLiberacaoPreco();
        fechaJanela = DescontoLiberado;
    }
    // Reached with a refusal only after a failed release, so fechaJanela is false here.
    if (!DescontoLiberado) {
        dialogos.Mensagem(kAtencao, "Desconto não permitido.", Icone::Aviso);
        zeraPercentual();
        return fechaJanela;
    }

    // The installments come from the read connection and the register's current date, before the
    // transaction starts.
    parcelas_ = CalculaParcelas(caixa_.ConexaoDeLeitura(), pagamento_.Trabalho, entrada.spParcelas,
                                caixa_.Agora().date());
    // The card installments' values are kept in the order CalculaParcelas gave them.
    estado.ParcelasCartao.clear();
    for (const Parcela& p : parcelas_) {
        if (p.TIPO == QLatin1String("CC")) {
            estado.ParcelasCartao.push_back(p.VALOR);
        }
    }

    // Everything asked, the rows are written in one transaction (run again whole on a deadlock);
    // a refusal found inside it rolls it back and is said once it has ended.
    const QString desconto = FormatFloat("0.00", numero(pagamento_.Trabalho.desconto));
    const qint64 numped = estado.NumeroDaVenda();
    QString recusa;
    // In contingency nothing reaches the server here: the payment and whether it also closes the
    // sale are journaled.
    if (caixa_.EmContingencia()) {
        // Kept in the journal as taken, to be finished alike when the sale is delivered.
        caixa_.contingencia->RegistraPagamento(RegistraPagamento(pagamento_, entrada),
                                               estado.FechandoVenda);
    } else {
        // Whether this database has the table of done commands; it decides both the key's
        // registration and the check after a cut.
        const bool comChave = TemComandosFeitos(caixa_.conexao());
        // One key for this click, reused when the body runs again.
        const QString chave = ComandoFeito::NovaChave();
        try {
            const auto corpo = [&] {
                // Cleared because the body can run more than once, and a refusal from an earlier
                // run must not leak into this one.
                recusa.clear();
                // The sale row locked for this finishing: a second window or register waits here
                // and then sees what this one wrote. The server refuses the rest (and the COMMIT)
                // when the sale is final, or its items are not the list's (the money asked is not
                // the sale's).
                Query trava(caixa_.conexao());
                // The lock is queued first, so every later statement of the body runs with the
                // sale row held.
                Caixa::ConsultaTrava(trava, numped);
                trava.ExecSQLAdiado();
                Caixa::ExigeVendaAberta(caixa_.conexao(), numped);
                caixa_.ExigeListaConferida();
                // Replaces the receivables and payment forms; it deletes the rows of an earlier
                // finishing first.
                gravaContas(entrada);
                gravaResumoDaVenda(entrada);
                gravaCobrancaPix(entrada);
                const Query& cliente = caixa_.qryCliente;
                // No customer gives 0 here, while gravaContas writes 1 for the same case.
                const qint64 codcli =
                    cliente.IsEmpty()
                        ? 0
                        : SoNumeros(cliente.FieldByName("codcli").AsString()).toLongLong();
                // Baixa fills `recusa` when the credit was taken meanwhile; throwing rolls back
                // every row written above.
                if (!credito_.Baixa(numped, codcli, recusa)) {
                    throw Recusa{};  // another sale took the credit: nothing of this one is kept
                }
                gravaClienteDaVenda();
                if (liberado) {
                    // Only after a supervisor release in this click.
                    GravaLiberacao(caixa_, tela);
                }
                if (estado.FechandoVenda) {
                    // Paid and final together: a sale is never left paid and open. Its receipt's
                    // rows come back with the COMMIT.
                    MarcaVendaFinal(caixa_.conexao(), numped,
                                    Dinheiro::DeTexto(caixa_.Tela.lblTotal),
                                    Dinheiro::DeTexto(desconto));
                    // Registered only where the table exists; the check after a cut then looks for
                    // this key.
                    if (comChave) {
                        ComandoFeito::Registra(caixa_.conexao(), chave,
                                               QStringLiteral("fechamento"));
                    }
                    if (caixa_.LeiturasDoCupom) {
                        // The receipt's reads are queued behind the rows, so their results arrive
                        // with the COMMIT.
                        for (Query* leitura : caixa_.LeiturasDoCupom(numped)) {
                            leitura->OpenAdiado();
                        }
                    }
                }
            };
            // A closing decides after a cut, by the check function, whether the COMMIT happened,
            // instead of running the body blind.
            if (estado.FechandoVenda) {
                // Closing, the COMMIT travels with the rows; after a cut this closing's key tells
                // whether it happened (a database without the keys' table: the sale being final).
                EmTransacaoComChave(caixa_.conexao(), corpo, [&] {
                    return comChave ? ComandoFeito::Existe(caixa_.conexao(), chave)
                                    : Caixa::SituacaoDaVenda(caixa_.conexao(), numped) ==
                                          Caixa::SituacaoVenda::Encerrada;
                });
            } else {
                // A finishing that does not close the sale runs as a plain transaction.
                EmTransacao(caixa_.conexao(), corpo);
            }
        } catch (const ErroBanco& e) {
            // The server's refusal of the register's own checks (the sale final, or the list
            // behind the sale's items), heard after its rollback as one found here would be.
            constexpr int kRecusaDoServidor = 1644;
            // Only 1644 with one of the two known messages is a refusal; any other database error
            // goes on to the caller.
            if (e.Codigo() != kRecusaDoServidor ||
                (e.Mensagem() != kVendaEncerrada && e.Mensagem() != kListaDesatualizada)) {
                throw;
            }
            recusa = e.Mensagem();
            if (recusa == kListaDesatualizada) {
                // The register marks its item list as uncertain, so it is checked again.
                caixa_.MarcaListaIncerta();
            }
            return mostraRecusa(recusa, fechaJanela);
        } catch (const Recusa&) {
            // `recusa` was filled by Baixa before the throw.
            return mostraRecusa(recusa, fechaJanela);
        }
    }
    // Reached after the journal or a committed transaction: the discount text goes to the screen
    // and the state, and the sale counts as finished.
    caixa_.Tela.lblDesconto = desconto;
    estado.DescontoVenda = desconto;
    estado.VendaFinalizada = true;
    return true;
}

bool FinalizacaoVenda::mostraRecusa(const QString& recusa, bool fechaJanela) {
    // A final sale is a warning; every other refusal is information.
    caixa_.dialogos().Mensagem(kAtencao, recusa,
                               recusa == kVendaEncerrada ? Icone::Aviso : Icone::Informacao);
    if (recusa == kListaDesatualizada) {
        // The outdated list always closes the window, after the items are checked.
        caixa_.ConfereItens();  // the screen shows the sale as it is before anything else
        return true;
    }
    return fechaJanela;
}

bool FinalizacaoVenda::clienteDaPromissoriaIdentificado() {
    // Nothing to check without a promissory amount, or when no currency of type "PR" exists.
    if (pagamento_.Trabalho.promissoria <= Dinheiro() ||
        MoedaDoTipo(caixa_.ConexaoDeLeitura(), "PR") == 0) {
        return true;
    }
    Query& cliente = caixa_.qryCliente;
    // The register's customer, however chosen (the quick search, the list, F1): the text left in
    // "CPF/CLIENTE" does not matter.
    if (!cliente.Active() || cliente.RecordCount() != 1 ||
        cliente.FieldByName("codcli").AsString() == "1") {
        // Refused when no customer query is open, it does not hold exactly one row, or the
        // customer is code 1, the code gravaContas writes for no customer.
        caixa_.dialogos().Mensagem(kAtencao, "Não foi identificado o cliente para a PROMISSÓRIA",
                                   Icone::Aviso);
        return false;
    }
    // The customer identified, the cashier is still asked about open debts.
    return Prestacoes(cliente.FieldByName("codcli").AsString());
}

bool FinalizacaoVenda::BuscaCliente(const QString& texto) {
    // None or several customers found: true. Exactly one: its debts are asked about, the answer is
    // not used, and false is returned.
    if (BuscaClienteRapida(caixa_, texto) != 1) {
        return true;
    }
    Prestacoes(caixa_.qryCliente.FieldByName("codcli").AsString());
    return false;
}

// Open debt is an overdue, unsettled receivable of any type but card, deposit or cheque types, or
// an unsettled cheque with a return count; summed per currency.
bool FinalizacaoVenda::Prestacoes(const QString& codigoCliente) {
    Query q(caixa_.conexao());
    q.SQL = QStringList{
        "select  cadmoeda.moeda, sum(contasreceber.vlliq) valor ",
        " from contasreceber, cadmoeda",
        " where cadmoeda.codmoeda= contasreceber.moeda",
        " and ((dtvencimento<current_date and contasreceber.dtquitacao is null",
        " AND cadmoeda.tipo not in ('PC','BD','CD','CC','D','CH'))",
        " or (contasreceber.QtDevolucao>0 and cadmoeda.tipo='CH' and contasreceber.dtquitacao is "
        "null))",
        " and contasreceber.codcli=:codcli",
        " group by cadmoeda.codmoeda",
        " order by 1 desc"};
    q.ParamByName("codcli", SoNumeros(codigoCliente).toLongLong());
    q.Open();
    if (q.IsEmpty()) {
        // No debt: true without a question.
        return true;
    }
    return caixa_.dialogos().Pergunta(
        kAtencao, "Cliente tem débito(s) em aberto. Deseja continuar mesmo assim?",
        Icone::Pergunta);
}

std::optional<Dinheiro> FinalizacaoVenda::DescontoMaximo() {
    Query parametros(caixa_.conexao());
    ConsultaParametrosDaFilial(parametros, SoNumeros(caixa_.Sessao.CodFilial).toLongLong());
    caixa_.LeConfiguracao(parametros);
    const Campo maximo = parametros.FieldByName("MaxDescPed");
    // A null limit reads as zero, and zero or less gives no limit at all.
    const Dinheiro maxDesc = maximo.IsNull() ? Dinheiro() : Dinheiro::DeDouble(maximo.AsFloat());
    return maxDesc > Dinheiro() ? std::optional<Dinheiro>(maxDesc) : std::nullopt;
}

void FinalizacaoVenda::gravaContas(const EntradaFinalizacao& entrada) {
    Conexao& conexao = caixa_.conexao();
    const qint64 numped = caixa_.Estado.NumeroDaVenda();

    // The rows of an earlier finishing of this sale (F6 before F9, a retry) give way to these.
    ApagaPagamentoDaVenda(conexao, numped);

    const Query& cliente = caixa_.qryCliente;
    // Without a customer row the receivables go to customer 1.
    const qint64 codcli =
        cliente.IsEmpty() ? 1 : SoNumeros(cliente.FieldByName("codcli").AsString()).toLongLong();
    const SessaoOperador& sessao = caixa_.Sessao;
    // Each installment gives one receivable and one payment-form row with the same number, due
    // date, value and currency.
    for (const Parcela& p : parcelas_) {
        Query conta(conexao);
        conta.SQL = QStringList{"insert into contasreceber set ",
                                "numped = :numped",
                                ",codcli = :codcli",
                                ",parcela = :parcela",
                                ",vlliq = :valor",
                                ",dtfaturamento = coalesce(:dia, CURRENT_DATE)",
                                ",acertado = 'S'",
                                ",dtvencimento = :vencimento",
                                ",moeda = :moeda",
                                ",lote = '0'",
                                ",codusur = :codusur",
                                ",nomeusur = :nomeusur",
                                ",moedaorig = :moeda",
                                ",numerodocumento = :documento",
                                ",autorizacao = :autorizacao",
                                ",CodVendedor = :codvendedor",
                                ",codbanco = 1",
                                ",codfunc=:codfunc",
                                ",codcaixa = :codcaixa",
                                ",NumPedOrig = :numped",
                                ",tipo = 'F'",
                                ",codfilial = :codfilial",
                                ",vldesc = 0",
                                ",vltotal = :valor"};
        conta.ParamByName("numped", numped);
        conta.ParamByName("codcli", codcli);
        conta.ParamByName("parcela", p.PARCELA.toInt());
        conta.ParamByName("valor", numero(p.VALOR));
        conta.ParamByName("vencimento", p.VENCIMENTO);
        conta.ParamByName("moeda", p.MOEDA);
        conta.ParamByName("codusur", SoNumeros(sessao.CodUsuario).toLongLong());
        conta.ParamByName("nomeusur", texto(entrada.vendedor.nome));
        conta.ParamByName("documento", texto(entrada.edtDocumento));
        conta.ParamByName("autorizacao", texto(entrada.edtAutorizacao));
        conta.ParamByName("codvendedor", SoNumeros(caixa_.Estado.CodVendedorVenda).toLongLong());
        conta.ParamByName("codfunc", SoNumeros(entrada.vendedor.codfunc).toLongLong());
        conta.ParamByName("codcaixa", SoNumeros(sessao.CodCaixa).toLongLong());
        conta.ParamByName("codfilial", SoNumeros(sessao.CodFilial).toLongLong());
        // A null day makes the row fall back to the server's current date.
        conta.ParamByName("dia", caixa_.DiaRegistrado());
        conta.ExecSQLAdiado();

        Query forma(conexao);
        forma.SQL = QStringList{"insert into cadformapag set ",
                                " parcela=:parcela",
                                ",dtvencimento=:vencimento",
                                ",numped=:numped",
                                ",valor=:valor",
                                ",codmoeda=:moeda",
                                ",txadministrativa=0",
                                ",documento=:documento",
                                ",autorizacao=:autorizacao",
                                ",codfilial=:codfilial"};
        forma.ParamByName("parcela", p.PARCELA.toInt());
        forma.ParamByName("vencimento", p.VENCIMENTO);
        forma.ParamByName("numped", numped);
        forma.ParamByName("valor", numero(p.VALOR));
        forma.ParamByName("moeda", p.MOEDA);
        forma.ParamByName("documento", texto(entrada.edtDocumento));
        forma.ParamByName("autorizacao", texto(entrada.edtAutorizacao));
        forma.ParamByName("codfilial", SoNumeros(sessao.CodFilial).toLongLong());
        forma.ExecSQLAdiado();
    }
}

// The PIX charge confirmed in the "PIX" window, a row of the sale's (the rows of an earlier
// finishing of the same sale went with its receivables).
void FinalizacaoVenda::gravaCobrancaPix(const EntradaFinalizacao& entrada) {
    // No charge confirmed, or no PIX amount: no row.
    if (entrada.txidPix.isEmpty() || pagamento_.Trabalho.pix <= Dinheiro()) {
        return;
    }
    Query q(caixa_.conexao());
    q.SQL = QStringList{
        "insert into pixcobranca (numped, txid, tipo, valor, situacao, e2eid, criado_em, pago_em)",
        " values (:numped, :txid, :tipo, :valor, :situacao, :e2eid, coalesce(:momento, now()),",
        " :pago)"};
    q.ParamByName("numped", caixa_.Estado.NumeroDaVenda());
    q.ParamByName("txid", entrada.txidPix);
    // A bank charge is stored as D and CONCLUIDA, a static code as E and RECEBIDO.
    q.ParamByName("tipo", entrada.pixDinamico ? QStringLiteral("D") : QStringLiteral("E"));
    q.ParamByName("situacao",
                  entrada.pixDinamico ? QStringLiteral("CONCLUIDA") : QStringLiteral("RECEBIDO"));
    // A typed null QVariant binds SQL NULL instead of an empty text.
    q.ParamByName("e2eid", entrada.e2eidPix.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                      : QVariant(entrada.e2eidPix));
    // The bank's payment time is stored in local time; none gives NULL.
    q.ParamByName("pago", entrada.pixPagoEm.isValid() ? QVariant(entrada.pixPagoEm.toLocalTime())
                                                      : QVariant(QMetaType::fromType<QDateTime>()));
    q.ParamByName("valor", numero(pagamento_.Trabalho.pix));
    // A null moment makes the row take the server's now().
    q.ParamByName("momento", caixa_.MomentoRegistrado.isValid()
                                 ? QVariant(caixa_.MomentoRegistrado)
                                 : QVariant(QMetaType::fromType<QDateTime>()));
    q.ExecSQLAdiado();
}

// Writes the sale's summary row and the salesperson on every item; with a salesperson, also
// commissions and profit.
void FinalizacaoVenda::gravaResumoDaVenda(const EntradaFinalizacao& entrada) {
    Conexao& conexao = caixa_.conexao();
    const qint64 numped = caixa_.Estado.NumeroDaVenda();
    const qint64 codfunc = SoNumeros(entrada.vendedor.codfunc).toLongLong();
    const Pagamento::Copias& valores = pagamento_.Trabalho;

    Query q(conexao);
    q.SQL = QStringList{"update pedido set codmoeda=:codmoeda",
                        ",VlTroco=:troco",
                        ",vlliquido=:liquido",
                        ",codfunc=:codfunc",
                        ",VlDesconto=:desconto",
                        ",TaxEntrega=:entrega",
                        ",dtfatura=coalesce(:dia, CURRENT_DATE)",
                        " where numped=:numped"};
    // The sale's currency is the last installment's, or 0 without installments.
    q.ParamByName("codmoeda", parcelas_.empty() ? 0 : parcelas_.back().MOEDA);
    q.ParamByName("troco", numero(valores.troco));
    q.ParamByName("liquido", numero(valores.liquido));
    q.ParamByName("codfunc", codfunc);
    q.ParamByName("desconto", numero(valores.desconto));
    q.ParamByName("entrega", numero(pagamento_.Tela.edtVlEntrega));
    q.ParamByName("numped", numped);
    q.ParamByName("dia", caixa_.DiaRegistrado());
    q.ExecSQLAdiado();

    // The same query is closed before its text is replaced for the item update.
    q.Close();
    q.SQL = QStringList{"update pedidoitens set ", "codfunc=:codfunc", "where numped=:numped"};
    q.ParamByName("codfunc", codfunc);
    q.ParamByName("numped", numped);
    q.ExecSQLAdiado();

    // Code 0 means no salesperson: commissions and profit are left as they are.
    if (codfunc != 0) {
        calculaComissoes(entrada.vendedor);
        RecalcularLucro(conexao, QString::number(numped));
    }
}

void FinalizacaoVenda::calculaComissoes(const Vendedor& vendedor) {
    Conexao& conexao = caixa_.conexao();
    const qint64 numped = caixa_.Estado.NumeroDaVenda();
    Query itens(conexao);
    itens.SQL = QStringList{"select * from pedidoitens where numped=:numped"};
    itens.ParamByName("numped", numped);
    itens.Open();
    // An "I" salesperson uses percomis; any other uses perComissExt, aliased to percomis so the
    // field read below is the same.
    const QString coluna = vendedor.tipovendedor == "I" ? "percomis" : "perComissExt percomis";
    for (itens.First(); !itens.Eof(); itens.Next()) {
        Query produto(conexao);
        produto.SQL = QStringList{"select " + coluna + " from cadprod where codprod=:codprod"};
        produto.ParamByName("codprod", itens.FieldByName("codprod").AsInteger());
        produto.Open();
        // An empty percentage (or no product) counts as no commission.
        Dinheiro p;
        if (!produto.IsEmpty()) {
            const Campo campo = produto.FieldByName("percomis");
            if (!campo.IsNull()) {
                p = Dinheiro::DeDouble(campo.AsFloat());
            }
        }
        Query atualiza(conexao);
        atualiza.SQL = QStringList{"update pedidoitens set vlComissao=round((vlliq*:p)/100,2)",
                                   ",perComissao=:p", " where coditem=:coditem"};
        atualiza.ParamByName("p", numero(p));
        atualiza.ParamByName("coditem", itens.FieldByName("coditem").AsInteger());
        // Run at once rather than deferred, one item at a time.
        atualiza.ExecSQL();
    }

    // The per-item commissions above are on the full value; these two steps work them out again on
    // the value less each item's share of the discount.
    EspalhaDesconto(conexao, numped);
    RecalculaComissoes(conexao, numped);
    // The sale's total is the rounded sum of its items, 0 when it has none.
    Query q(conexao);
    q.SQL = QStringList{
        "select ifnull(round(sum(pedidoitens.vlComissao),2),0) vlcomissao from pedidoitens",
        "where pedidoitens.numped=:numped"};
    q.ParamByName("numped", numped);
    q.Open();
    const double total = q.FieldByName("vlcomissao").AsFloat();
    Query atualiza(conexao);
    atualiza.SQL = QStringList{"update pedido set vlcomissao=:total", "where numped=:numped"};
    atualiza.ParamByName("total", total);
    atualiza.ParamByName("numped", numped);
    atualiza.ExecSQL();
}

void FinalizacaoVenda::gravaClienteDaVenda() {
    const Query& cliente = caixa_.qryCliente;
    // No open customer query, or one without rows: the sale keeps its customer.
    if (!cliente.Active() || cliente.IsEmpty()) {
        return;
    }
    const qint64 codcli = SoNumeros(cliente.FieldByName("codcli").AsString()).toLongLong();
    const qint64 numped = caixa_.Estado.NumeroDaVenda();
    // The same customer code goes to the sale and to every one of its items.
    for (const char* tabela : {"pedido", "pedidoitens"}) {
        Query q(caixa_.conexao());
        q.SQL = QStringList{QStringLiteral("update %1 set codcli=:codcli").arg(tabela),
                            " where numped=:numped"};
        q.ParamByName("codcli", codcli);
        q.ParamByName("numped", numped);
        q.ExecSQLAdiado();
    }
}
