/*
 * Builds the text of a finished sale's documents from one row set, qryPedido, which holds one row
 * per item with the sale and customer columns repeated on each. Query_Pedido fills that row set in
 * one of two ways. Normally it reads from the server through preparaLeituras, reusing the reads
 * that LeiturasDaVenda prepared for the closing when they are for the same sale. For the sale just
 * finished in contingency, carregaDaContingencia builds the rows from the journal instead.
 * DocumentoImpressora, CopiaTexto and MapaDeSeparacao take the customer block from the first row
 * and the observation and totals from the last row, and read payments from formas_.
 */
#include "cupom_nao_fiscal.h"

#include "selling/caixa.h"
#include "selling/configuracoes.h"
#include "selling/contingencia_do_caixa.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

#include <QJsonObject>

#include <cmath>

namespace {

QString espacos(int n) {
    // A zero or negative count gives an empty string, so a value longer than its column gets no
    // padding instead of failing.
    return n > 0 ? QString(n, u' ') : QString();
}
QString repete(QChar c, int n) {
    return n > 0 ? QString(n, c) : QString();
}
QString dinheiro(double valor) {
    return FormatFloat("##,##0.00", valor);
}
// Whether the digits of a text form a number above zero.
bool temDigitos(const QString& texto) {
    // Only the digits are kept, so "000.000.000-00" gives 0 and its line is skipped.
    return SoNumeros(texto).toLongLong() > 0;
}
// A quantity as the till took it: up to three decimals, never a double's noise; a weight with
// its three ("0,750").
QString quantidade(const Query& q) {
    // The quantity goes through Dinheiro and is rounded to three decimals before formatting, so a
    // double such as 0.7499999 prints as 0.75. A weighed item always shows three decimals (0.75
    // prints as 0.750).
    const double qt = Dinheiro::DeDouble(q.FieldByName("qt").AsFloat()).Arredondado(3).ParaDouble();
    return VendidoAoQuilo(q.FieldByName("und").AsString()) ? FormatFloat("0.000", qt)
                                                           : FloatToStr(qt);
}
// The item's amount in cents, by the rule its row was written with.
Dinheiro valorDoItem(const Query& q) {
    return Dinheiro::DeDouble(q.FieldByName("punit").AsFloat())
        .VezesEmCentavos(Dinheiro::DeDouble(q.FieldByName("qt").AsFloat()));
}
QString codigo(const Query& q, const QString& formato) {
    return FormatFloat(formato, q.FieldByName("codprod").AsFloat());
}
double numeroOuZero(const Query& q, const char* coluna) {
    // The points are removed before parsing. A text that does not parse gives 0.
    const auto v = LerNumeroTela(RetiraPonto(q.FieldByName(coluna).AsString()));
    return v.value_or(0);
}
// "<N>LABEL.......VALUE</N>": the value ends at the last column while both fit.
QString linhaTotal(const QString& rotulo, const QString& valor, int colunas) {
    // With "VALOR TROCO" (11 characters), "5,00" (4) and 48 columns, there are 33 dots and the
    // text between the tags fills 48 columns. When label and value together exceed the width, no
    // dots are written.
    return "<N>" + rotulo + repete(u'.', colunas - rotulo.size() - valor.size()) + valor + "</N>";
}

// The packing rule of the picking list: whole or half purchase packages.
struct Separacao {
    QString quantidade;
    QString unidade;
    Dinheiro volumes;
};

// Example: qt 12 with QtEmbCompra 6 gives "2" in UnCompra and 2 volumes. qt 9 gives 1.5, which is
// allowed because the fraction is exactly half of Dinheiro::Escala. qt 10 gives 1.666…, so the
// item falls back to "avulso": its own quantity and unit, counting qt as its volumes.
Separacao separacao(const Query& q) {
    const QString qtTexto = q.FieldByName("qt").AsString();
    const Dinheiro qt = Dinheiro::DeDouble(LerNumeroTela(qtTexto).value_or(0));
    const QString und = q.FieldByName("und").AsString();
    const Separacao avulso{VendidoAoQuilo(und) ? quantidade(q) : qtTexto, und, qt};
    const auto embalagem = LerNumeroTela(q.FieldByName("QtEmbCompra").AsString());
    const auto quantidade = LerNumeroTela(qtTexto);
    // A package size that is missing or at most 1, or a quantity that does not parse, means there
    // is nothing to divide by, so the item is listed as sold.
    if (!embalagem || *embalagem <= 1 || !quantidade) {
        return avulso;
    }
    const Dinheiro r = Dinheiro::DeDouble(*quantidade / *embalagem);
    // The remainder of the unit count by Escala is the fractional part of the number of packages.
    const int64_t fracao = r.Unidades() % Dinheiro::Escala;
    if (fracao != 0 && fracao != Dinheiro::Escala / 2) {
        return avulso;
    }
    return {FloatToStr(r.ParaDouble()), q.FieldByName("UnCompra").AsString(), r};
}

// The first line of an item on the printer: 48 characters, the tag included.
QString linhaProduto(const Query& q) {
    return ("</ae>" + codigo(q, "000000") + " " +
            TextoParaDocumento(q.FieldByName("und").AsString()) + "  " +
            TextoParaDocumento(RetiraAcentuacao(q.FieldByName("descricao").AsString().trimmed())))
        .left(48);
}

}  // namespace

// Both queries run on the register's connection. The Caixa is kept by reference and must outlive
// this object.
CupomNaoFiscal::CupomNaoFiscal(Caixa& caixa)
    : qryPedido(caixa.conexao()), qryFormas(caixa.conexao()), caixa_(caixa) {}

void CupomNaoFiscal::Query_Pedido() {
    // The contingency number and flags are cleared on each load, so a VendidaEmContingencia call
    // must come after this method.
    provisorio_.clear();
    doDiario_ = semNumeroReal_ = false;
    Reimpressao = false;
    if (daVendaEncerradaEmContingencia()) {
        carregaDaContingencia();
        return;
    }
    EstadoCaixa& estado = caixa_.Estado;
    // "0" stands for the sale shown on screen: its number is taken from lblCOO and stored in
    // NumPedAtual.
    if (estado.NumPedAtual == "0") {
        estado.NumPedAtual = caixa_.Tela.lblCOO;
    }
    const qint64 numped = SoNumeros(estado.NumPedAtual).toLongLong();
    // std::exchange sets lidaNoFechamento_ back to 0, so the prepared reads are used only once.
    // Example: after LeiturasDaVenda(14), NumPedAtual "0014" reduces to 14 and matches; the rows
    // are then used only if both queries are open and the sale's row set is not empty. Otherwise
    // both queries are prepared again and opened together.
    const bool lida = std::exchange(lidaNoFechamento_, 0) == numped && qryPedido.Active() &&
                      !qryPedido.IsEmpty() && qryFormas.Active();
    if (!lida) {
        preparaLeituras(numped);
        Query::AbreJuntas({&qryPedido, &qryFormas});
    }
    qryPedido.First();
    // The tenders come from qryFormas, together with the change stored on the sale's first row.
    formas_ =
        FormasDaVenda(qryFormas, Dinheiro::DeDouble(qryPedido.FieldByName("vlTroco").AsFloat()));
}

std::vector<Query*> CupomNaoFiscal::LeiturasDaVenda(qint64 numped) {
    preparaLeituras(numped);
    // The queries are prepared but not opened here; the closing opens them. The number is stored
    // so the next Query_Pedido can recognise them.
    lidaNoFechamento_ = numped;
    return {&qryPedido, &qryFormas};
}

void CupomNaoFiscal::preparaLeituras(qint64 numped) {
    // The query is closed before its SQL and parameter are replaced.
    qryPedido.Close();
    qryPedido.SQL = QStringList{
        " SELECT pedido.TaxEntrega, pedido.obs2,IF( Veiculo='N'",
        ",referencia, ZKchassi) referencia,cadprod.indbanho,cadprod.indouro,",
        "cadprod.indmaodeobra, pedido.numped,pedido.dtpedido,cadcliente.codcli,pedido.codfunc,",
        " cadcliente.cliente,pedido.vlliquido,pedido.numped,cadcliente.numero,cadcliente.tel1,",
        " pedidoitens.codprod,pedidoitens.qt,pedidoitens.punit,pedidoitens.vlliq,",
        " cadprod.descricao,cadcliente.endereco,cadcliente.bairro,cadcliente.cidade,",
        " pedido.vldesconto, pedido.vltotal,pedido.vlTroco, pedido.dtprevisao, "
        "cadcliente.fantasia,cadprod.ean13,",
        " pedido.indice,cadprod.indouro,cadprod.indmaodeobra,cadprod.indbanho,pedidoitens.codprod,",
        " cadcliente.uf,pedido.tipopedido,pedido.dtfatura,pedido.faturado,cadprod.und,cadcliente."
        "cep",
        ",cadcliente.cnpj,cadcliente.cpf,cadcliente.contato,cadcliente.PontoReferencia",
        ",cadcliente.ie,cadprod.UnCompra,cadprod.QtEmbCompra",
        ",IFNULL(CONCAT(cadprod.descricao,' '",
        ",pedidoitens.dimensao),cadprod.descricao) descricao",
        ",pedido.ModFrete,pedido.qtvolume",
        ",pedidoitens.dimensao,pedidoitens.CorImpressao,pedidoitens.DescCompl,",
        " pedidoitens.altura, pedidoitens.largura,",
        " cadcliente.tel2,cadcliente.tel3,cadcliente.complemento,",
        " pedido.obs2,pedido.obs1,pedidoitens.promocao",
        " FROM pedido,cadcliente,pedidoitens,cadprod",
        " WHERE pedido.codcli=cadcliente.codcli",
        " AND pedido.numped=:numped",
        " AND pedidoitens.numped=pedido.numped",
        " AND pedidoitens.codprod=cadprod.codprod"};
    Query& parametros = caixa_.qryParametros;
    // The parameters table is opened on demand because the item order depends on it: "N" orders by
    // item code, any other value orders by description.
    if (!parametros.Active()) {
        parametros.Open();
    }
    qryPedido.SQL << (parametros.FieldByName("OrdemDescricao").AsString() == "N"
                          ? " ORDER BY pedidoitens.coditem"
                          : " ORDER BY cadprod.descricao");
    qryPedido.ParamByName("numped", numped);
    qryFormas.Close();
    ConsultaFormasDaVenda(qryFormas, numped, TemCobrancasPix(caixa_.conexao()));
}

// The journal's data serve the sale the register has just closed in contingency, and no other: a
// reprint chooses its sale by number (NumPedAtual "0", the number in lblCOO) from the database.
bool CupomNaoFiscal::daVendaEncerradaEmContingencia() const {
    if (!caixa_.EmContingencia()) {
        return false;
    }
    const ContingenciaDoCaixa::VendaEncerrada& venda = caixa_.contingencia->UltimaEncerrada();
    const QString& pedido = caixa_.Estado.NumPedAtual;
    // `local` above zero means a finished contingency sale is recorded. The current number may
    // match either its provisional number or, once it has one, its server number.
    return venda.local > 0 &&
           (pedido == venda.provisorio ||
            (venda.numpedOnline > 0 && pedido == QString::number(venda.numpedOnline)));
}

void CupomNaoFiscal::VendidaEmContingencia(const QString& provisorio) {
    // An empty value clears the label, so the documents omit "EMITIDO EM CONTINGENCIA".
    provisorio_ = provisorio.isEmpty() ? QString() : provisorio + QStringLiteral(" (PROVISORIO)");
}

// "0014", "C3-90000 (PROVISORIO)" for a sale opened in contingency, and both for a sale that has
// a real number and was sold in contingency ("0014 - C3-90000 (PROVISORIO)").
QString CupomNaoFiscal::numeroDoPedido() const {
    if (semNumeroReal_) {
        return provisorio_;
    }
    // FormatFloat pads to four digits, so numped 14 prints as "0014".
    const QString real = FormatFloat("0000", qryPedido.FieldByName("numped").AsFloat());
    return provisorio_.isEmpty() ? real : real + QStringLiteral(" - ") + provisorio_;
}

void CupomNaoFiscal::carregaDaContingencia() {
    const ContingenciaDoCaixa::VendaEncerrada& venda = caixa_.contingencia->UltimaEncerrada();
    doDiario_ = true;
    // A sale with no server number is printed under its provisional label alone (see
    // numeroDoPedido).
    semNumeroReal_ = venda.numpedOnline <= 0;
    VendidaEmContingencia(venda.provisorio);
    // The customer is read once, with the same SQL as the register's customer query but on the
    // read connection, and its columns are copied onto every item row.
    Query cliente(caixa_.ConexaoDeLeitura());
    cliente.SQL = caixa_.qryCliente.SQL;
    cliente.Open();
    const QStringList doCliente{"cliente", "fantasia", "cpf",    "cnpj", "endereco",
                                "numero",  "bairro",   "cidade", "uf",   "cep",
                                "tel1",    "tel2",     "tel3",   "ie",   "complemento"};
    const QJsonObject trabalho = venda.pagamento["trabalho"].toObject();
    const QJsonObject tela = venda.pagamento["tela"].toObject();
    // The journal stores amounts as unit counts in strings; they are converted back to doubles for
    // the row.
    auto valor = [](const QJsonValue& unidades) {
        return Dinheiro::DeUnidades(unidades.toString().toLongLong()).ParaDouble();
    };
    // The order of these names must match the values pushed into each row below: the 14 sale and
    // item columns first, then the customer columns.
    QStringList nomes{"numped",     "codprod",    "qt",          "punit",    "vlliq",
                      "descricao",  "und",        "QtEmbCompra", "UnCompra", "obs1",
                      "vldesconto", "TaxEntrega", "vlTroco",     "codfunc"};
    nomes << doCliente;
    std::vector<std::vector<QVariant>> linhas;
    for (const ListaItens::Item& item : venda.itens) {
        // The row uses the server number when there is one, otherwise the local one. QtEmbCompra,
        // UnCompra and obs1 have no source in the journal and stay null or empty, so no
        // observation is printed for this sale.
        std::vector<QVariant> linha{venda.numpedOnline > 0 ? venda.numpedOnline : venda.local,
                                    item.codprod,
                                    item.qt,
                                    item.punit,
                                    item.vlliq,
                                    item.descricao,
                                    item.und,
                                    QVariant(),
                                    QVariant(),
                                    QString(),
                                    valor(trabalho["desconto"]),
                                    valor(tela["edtVlEntrega"]),
                                    valor(trabalho["troco"]),
                                    venda.pagamento["codfunc"].toString().toLongLong()};
        // As the server's row: a field the customer lacks stays null (no empty city line).
        for (const QString& c : doCliente) {
            linha.push_back(cliente.TemCampo(c) && !cliente.IsEmpty()
                                ? cliente.FieldByName(c).AsVariant()
                                : QVariant());
        }
        linhas.push_back(std::move(linha));
    }
    qryPedido.Close();
    qryPedido.Carrega(nomes, std::move(linhas));
    // The tenders are taken from the register's state, because this sale has no tender rows on the
    // server.
    formas_ = FormasDoEstado(caixa_.Estado);
}

QString CupomNaoFiscal::cabecalhoData() const {
    return Agora().toString("dd/MM/yyyy HH:mm:ss");
}

// Lines 1 to 10 of the receipt and of the picking list.
QStringList CupomNaoFiscal::cabecalho(const QString& titulo) const {
    // Each optional notice, for a reprint or for contingency, adds two lines, which moves every
    // later line down.
    QStringList linhas{"</zera>", "</fn></ce>", "</linha_simples>", "</CE>" + titulo,
                       "</linha_simples>"};
    if (Reimpressao) {
        linhas << "</ce>REIMPRESSÃO"
               << "</linha_simples>";
    }
    linhas << QStringList{"IMPRESSO POR: " + TextoParaDocumento(caixa_.Sessao.NomeLogin),
                          "IMPRESSO EM.: " + cabecalhoData(), "</linha_simples>",
                          "* * * DOCUMENTO SEM VALOR FISCAL * * *", "</linha_simples>"};
    if (!provisorio_.isEmpty()) {
        linhas << "</ce>EMITIDO EM CONTINGENCIA"
               << "</linha_simples>";
    }
    return linhas;
}

// Lines 11 to 19 of the receipt (and 9 to 16 of the picking list), from the first row.
void CupomNaoFiscal::blocoCliente(QStringList& linhas, int colunas) {
    // Reads the current row, so callers position the query on its first row beforehand.
    const Query& q = qryPedido;
    // The customer's data never forms a tag or a command of the printer.
    auto dado = [&q](const char* campo) {
        return TextoParaDocumento(q.FieldByName(campo).AsString());
    };
    linhas << "</ae>PEDIDO: " + numeroDoPedido();
    // CPF and CNPJ are printed only when their digits form a number above zero, so a value made
    // entirely of zeros is left out.
    if (temDigitos(q.FieldByName("cpf").AsString())) {
        linhas << "CPF: " + dado("cpf");
    }
    if (temDigitos(q.FieldByName("cnpj").AsString())) {
        linhas << "CNPJ: " + dado("cnpj");
    }
    // The name and the city are tested for null, but the address and district for emptiness. This
    // matches the contingency rows, where a field the customer lacks stays null.
    if (!q.FieldByName("cliente").IsNull()) {
        linhas << dado("cliente").trimmed().left(colunas);
    }
    if (!q.FieldByName("endereco").AsString().isEmpty()) {
        linhas << dado("endereco") + ", " + dado("numero");
    }
    if (!q.FieldByName("bairro").AsString().isEmpty()) {
        linhas << dado("bairro");
    }
    if (!q.FieldByName("cidade").IsNull()) {
        linhas << dado("cidade") + " - " + dado("uf");
    }
    // The phone block, headed by a blank line, appears only when tel1 has text. Inside it, each of
    // the three numbers is printed only if it has digits.
    if (!q.FieldByName("tel1").AsString().isEmpty()) {
        linhas << espacos(colunas) << "TELEFONES:";
        for (const char* tel : {"tel1", "tel2", "tel3"}) {
            if (temDigitos(q.FieldByName(tel).AsString())) {
                linhas << " * " + dado(tel);
            }
        }
    }
}

QString CupomNaoFiscal::nomeVendedor(const QString& codfunc) {
    // This runs a fresh query on the read connection on every call, keyed by the digits of the
    // code.
    Query qryEu(caixa_.ConexaoDeLeitura());
    qryEu.SQL = QStringList{"select * from cadfunc where codfunc=:codfunc"};
    qryEu.ParamByName("codfunc", SoNumeros(codfunc).toLongLong());
    qryEu.Open();
    return qryEu.FieldByName("NOME").AsString();
}

void CupomNaoFiscal::observacao(QStringList& linhas, const QString& titulo, int colunas,
                                bool paraImpressora) {
    const QString dado = qryPedido.FieldByName("obs1").AsString();
    // Only the printer copy is passed through TextoParaDocumento; the plain-text copy keeps the
    // observation exactly as stored.
    const QString obs = paraImpressora ? TextoParaDocumento(dado) : dado;
    // An empty observation produces nothing, not even its title.
    if (obs.isEmpty()) {
        return;
    }
    linhas << titulo << obs.left(colunas);
    if (obs.size() > 41) {
        linhas << obs.mid(48, colunas);
    }
    linhas << espacos(colunas);
}

void CupomNaoFiscal::rodapeVendedor(QStringList& linhas, int colunas, const QString& prefixo) {
    const Campo codfunc = qryPedido.FieldByName("codfunc");
    if (!codfunc.IsNull() && codfunc.AsInteger() != 0) {
        linhas << prefixo + TextoParaDocumento(nomeVendedor(codfunc.AsString()))
               << espacos(colunas);
    } else {
        // With 48 columns this gives trunc(24 - 6) = 18 spaces, which centres the 12-character
        // text.
        linhas << espacos(static_cast<int>(std::trunc(colunas / 2.0 - 6))) + "VENDA DIRETA";
    }
}

QStringList CupomNaoFiscal::DocumentoImpressora(int C) {
    Query& q = qryPedido;
    QStringList l = cabecalho("COMANDA SIMPLES CONFERENCIA");
    // The first row must be current when blocoCliente reads the customer.
    q.First();
    blocoCliente(l, C);
    l << repete(u'-', C) << "</ae>CODIGO UND  DESCRICAO"
      << "</ae>QTDE      P.UINT.                       SUBTOTAL"
      << "</linha_simples>";
    Dinheiro liquido;
    for (q.First(); !q.Eof(); q.Next()) {
        l << linhaProduto(q);
        const QString qt = quantidade(q);
        const double punit = q.FieldByName("punit").AsFloat();
        const QString unitario = dinheiro(punit);
        // The subtotal shown is qt × punit computed in cents. The net total below, by contrast,
        // adds up each row's stored vlliq.
        const QString subtotal = dinheiro(valorDoItem(q).ParaDouble());
        l << qt + " x " + espacos(9 - qt.size()) + espacos(9 - unitario.size()) + unitario +
                 espacos(27 - subtotal.size()) + subtotal;
        liquido += Dinheiro::DeDouble(q.FieldByName("vlliq").AsFloat());
    }
    // The loop leaves the query at Eof. Moving to the last row gives the observation and the
    // totals a valid row, since the sale's columns are repeated on each row.
    q.Last();
    observacao(l, "OBSERVACAO:", C, true);
    l << "</linha_simples>"
      << "<N>FORMAS DE PAGAMENTO</N>";
    for (const FormaDaVenda& forma : formas_) {
        l << linhaTotal(forma.rotulo, dinheiro(forma.valor.ParaDouble()), C);
        // The instalment description, when there is one, is aligned to the right edge on its own
        // line.
        if (const QString parcelas = DescreveParcelas(forma.parcelas); !parcelas.isEmpty()) {
            l << espacos(C - static_cast<int>(parcelas.size())) + parcelas;
        }
        if (!forma.txid.isEmpty()) {
            l << "</ae>TXID: " + TextoParaDocumento(forma.txid);
        }
        if (!forma.e2eid.isEmpty()) {
            l << "</ae>E2E: " + TextoParaDocumento(forma.e2eid);
        }
    }
    l << "</N></linha_simples>";
    // The discount is parsed from its text, while the delivery fee is read as a float. Example:
    // net 100.00, delivery 5.00 and discount 10.00 give 95.00 to receive.
    const double desconto = numeroOuZero(q, "vldesconto");
    const double entrega = q.FieldByName("TaxEntrega").AsFloat();
    l << linhaTotal("VALOR LIQUIDO", dinheiro(liquido.ParaDouble()), C)
      << linhaTotal("VALOR DESCONTO", FormatFloat("-##,##0.00", desconto), C)
      << linhaTotal("VALOR ENTREGA", dinheiro(entrega), C)
      << linhaTotal("VALOR TROCO", dinheiro(q.FieldByName("vlTroco").AsFloat()), C)
      << linhaTotal("VALOR A RECEBER", dinheiro(liquido.ParaDouble() + entrega - desconto), C)
      << "</N></linha_simples>";
    rodapeVendedor(l, C, "</ae>ATENDENTE: ");
    // With 48 columns this gives trunc(24 - 12.5) = 11 spaces before the 25-character text.
    l << espacos(static_cast<int>(std::trunc(C / 2.0 - 12.5))) + "OBRIGADO PELA PREFERENCIA";
    // Four blank lines are fed before the full cut. Only this receipt also ends with the tag that
    // opens the drawer.
    for (int i = 0; i < 4; ++i) {
        l << espacos(C);
    }
    l << "</corte_total>"
      << "</abre_gaveta>";
    return l;
}

QStringList CupomNaoFiscal::CopiaTexto() {
    Query& q = qryPedido;
    const QString tracos = repete(u'-', 48);
    q.First();
    // The delivery fee is read before the header lines are built, and is 0 when the sale has no
    // rows.
    const double entrega = q.IsEmpty() ? 0 : numeroOuZero(q, "TaxEntrega");
    QStringList l{tracos,
                  espacos(10) + "COMANDA SIMPLES CONFERENCIA",
                  tracos,
                  "IMPRESSO POR: " + caixa_.Sessao.NomeLogin,
                  "IMPRESSO EM.: " + cabecalhoData(),
                  tracos,
                  "DOCUMENTO SEM VALOR FISCAL",
                  tracos};
    if (Reimpressao) {
        l << espacos(18) + "REIMPRESSÃO" << tracos;
    }
    if (!provisorio_.isEmpty()) {
        l << "EMITIDO EM CONTINGENCIA" << tracos;
    }
    // The plain-text copy uses raw field values without TextoParaDocumento, and always prints the
    // address and city lines even when they are empty.
    l << "PEDIDO: " + numeroDoPedido();
    if (temDigitos(q.FieldByName("cpf").AsString())) {
        l << "CPF: " + q.FieldByName("cpf").AsString();
    }
    if (temDigitos(q.FieldByName("cnpj").AsString())) {
        l << "CNPJ: " + q.FieldByName("cnpj").AsString();
    }
    l << q.FieldByName("cliente").AsString().trimmed().left(48)
      << q.FieldByName("endereco").AsString() + ", " + q.FieldByName("numero").AsString()
      << q.FieldByName("bairro").AsString()
      << q.FieldByName("cidade").AsString() + " - " + q.FieldByName("uf").AsString() << espacos(48)
      << "TELEFONES:";
    for (const char* tel : {"tel1", "tel2", "tel3"}) {
        if (temDigitos(q.FieldByName(tel).AsString())) {
            l << " * " + q.FieldByName(tel).AsString();
        }
    }
    l << tracos << "CODIGO UND DESCRICAO"
      << "QTDE      P.UINT.                SUBTOTAL" << tracos;
    Dinheiro bruto;
    for (q.First(); !q.Eof(); q.Next()) {
        l << (codigo(q, "000000") + " " + q.FieldByName("und").AsString() + "  " +
              q.FieldByName("descricao").AsString().trimmed())
                 .left(48);
        const QString qt = quantidade(q);
        const double punit = q.FieldByName("punit").AsFloat();
        const QString unitario = dinheiro(punit);
        const QString subtotal = dinheiro(valorDoItem(q).ParaDouble());
        // Example: qt "2" is padded to 9 characters, then comes " x ", then the unit price is
        // right-aligned in 10 columns and the subtotal in 26. Each item is followed by a one-space
        // line.
        l << espacos(9 - qt.size()) + qt + " x " + espacos(10 - unitario.size()) + unitario +
                 espacos(26 - subtotal.size()) + subtotal
          << " ";
        bruto += Dinheiro::DeDouble(q.FieldByName("vlliq").AsFloat());
    }
    q.Last();
    observacao(l, "OBSERVAÇÃO:", 48, false);
    const double desconto = numeroOuZero(q, "vldesconto");
    auto total = [](const QString& rotulo, const QString& valor) {
        return rotulo + repete(u'.', 48 - (rotulo + valor).size()) + valor;
    };
    // In this copy the amount to receive is the gross total less the discount. The delivery fee is
    // listed on its own line but not added.
    l << tracos << total("VALOR BRUTO", dinheiro(bruto.ParaDouble()))
      << total("VALOR DESCONTO", dinheiro(desconto)) << total("VALOR ENTREGA", dinheiro(entrega))
      << total("VALOR A RECEBER", dinheiro(bruto.ParaDouble() - desconto)) << tracos
      << espacos(18) + "PARCELAMENTO" << espacos(31);

    // The payment and currency lookups use the register's current sale number, not a column of
    // qryPedido.
    const qint64 numped = caixa_.Estado.NumeroDaVenda();
    Query qryEu(caixa_.ConexaoDeLeitura());
    QString pagamento = "PAGAMENTO: ";
    // A sale finished in contingency has no row of its own yet: its way of payment and currency
    // are known at delivery.
    const bool temLinhaDaVenda = !doDiario_;
    // If the lookup throws, the exception is discarded and the line prints as "PAGAMENTO: " with
    // no description. The same bare line is printed when the sale has no row of its own.
    try {
        qryEu.SQL = QStringList{
            "select descricao from cadformapagamento where CodForma in ( "
            "select CodForma from pedido where numped=:numped)"};
        qryEu.ParamByName("numped", numped);
        if (temLinhaDaVenda) {
            qryEu.Open();
            pagamento += qryEu.FieldByName("DESCRICAO").AsString();
        }
    } catch (const std::exception&) {
    }
    l << pagamento;
    // The query is closed before its SQL is replaced. When the currency query is not opened,
    // Active() is false, so the currency line is skipped.
    qryEu.Close();
    qryEu.SQL = QStringList{
        "SELECT moeda FROM cadmoeda WHERE codmoeda IN ( SELECT codmoeda FROM "
        "pedido WHERE numped=:numped)"};
    qryEu.ParamByName("numped", numped);
    if (temLinhaDaVenda) {
        qryEu.Open();
    }
    if (qryEu.Active() && !qryEu.IsEmpty()) {
        l << espacos(11) + qryEu.FieldByName("moeda").AsString();
    }
    l << " ";
    const Campo codfunc = q.FieldByName("codfunc");
    if (!codfunc.IsNull() && codfunc.AsInteger() != 0) {
        l << "ATENDENTE: " + nomeVendedor(codfunc.AsString());
    } else {
        l << espacos(18) + "VENDA DIRETA";
    }
    l << espacos(48) << espacos(11) + "OBRIGADO PELA PREFERENCIA" << espacos(48) << tracos;
    return l;
}

// Unlike the receipt, the picking list shows no prices and does not open the drawer.
QStringList CupomNaoFiscal::MapaDeSeparacao(int C) {
    Query& q = qryPedido;
    QStringList l = cabecalho("MAPA DE SEPARACAO");
    q.First();
    blocoCliente(l, C);
    l << repete(u'-', C) << "</ae>CODIGO UND  DESCRICAO"
      << "</ae>QTDE   UND  SEPARACAO"
      << "</linha_simples>";
    Dinheiro volumes;
    for (q.First(); !q.Eof(); q.Next()) {
        l << linhaProduto(q);
        const Separacao s = separacao(q);
        l << "</ae></E>" + s.quantidade + "  " + TextoParaDocumento(s.unidade);
        // The packages from each item are added up in Dinheiro, so half packages such as 1.5 + 0.5
        // total exactly 2.
        volumes += s.volumes;
    }
    // As in the receipt, the query is moved back onto the last row before the observation is
    // printed.
    q.Last();
    l << "</linha_simples>"
      << "</E>VOLUMES: " + FloatToStr(volumes.ParaDouble()) << "</linha_simples>";
    observacao(l, "OBSERVACAO:", C, true);
    l << "</N></linha_simples>";
    rodapeVendedor(l, C, "</ae>ATENDENTE: ");
    for (int i = 0; i < 4; ++i) {
        l << espacos(C);
    }
    l << "</corte_total>";
    return l;
}
