/*
 * Builds the SQL that reads the tenders of one sale or of a period, and turns the opened query's
 * rows into the receipt's tender lines. ConsultaFormasDaVenda or ConsultaFormasDoPeriodo fill a
 * Query, and the caller opens it. FormasDaVenda then walks the rows, telling three kinds apart
 * only by the tipo column: sums by currency type, instalments tagged PARCELA, and PIX ids tagged
 * PIXID. It orders the tenders by kRotulos. FormasDoEstado builds the same lines from the
 * register's state instead of the database, and DescreveParcelas summarises a card's instalments.
 */
#include "formas_da_venda.h"

#include "relatorio_vendas.h"
#include "selling/estado_caixa.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

#include <algorithm>

namespace {

// Marker values the union branches put in the tipo column. They must differ from every real
// cadmoeda.tipo, because FormasDaVenda separates the row kinds by this column alone.
const char* const kCredito = "TROCA";
const char* const kPix = "PIXID";
const char* const kParcela = "PARCELA";

struct Rotulo {
    const char* tipo;
    const char* rotulo;
};
// The order of the receipt; a type not listed comes after these, under its currency's name.
const Rotulo kRotulos[] = {{"D", "DINHEIRO"},           {"PX", "PIX"},
                           {"CC", "CARTAO DE CREDITO"}, {"CD", "CARTAO DE DEBITO"},
                           {"PR", "NOTA PROMISSORIA"},  {"CH", "CHEQUE"}};

// A tipo's place on the receipt is its index in kRotulos, so "D" gives 0 and "CH" gives 5. Any
// other currency gives 50, and exchange credit gives 100, which puts it after everything else.
int ordem(const QString& tipo) {
    const auto* fim = std::end(kRotulos);
    const auto* r = std::find_if(std::begin(kRotulos), fim,
                                 [&](const Rotulo& x) { return tipo == QLatin1String(x.tipo); });
    if (r != fim) {
        return static_cast<int>(r - std::begin(kRotulos));
    }
    return tipo == QLatin1String(kCredito) ? 100 : 50;
}

// Gives the kRotulos text, or "CREDITO TROCA" for exchange credit. For any other tipo it gives the
// currency's name passed through RetiraAcentuacao and upper-cased.
QString rotuloDe(const QString& tipo, const QString& moeda) {
    for (const Rotulo& r : kRotulos) {
        if (tipo == QLatin1String(r.tipo)) {
            return QString::fromLatin1(r.rotulo);
        }
    }
    return tipo == QLatin1String(kCredito) ? QStringLiteral("CREDITO TROCA")
                                           : RetiraAcentuacao(moeda).toUpper();
}

// The tender rows of the sales `vendas` names (a list or a subquery), summed by currency type,
// and the exchange credits they took.
QStringList somaDasFormas(const QString& vendas) {
    // Every branch of the union has the same five columns. txid and e2eid are null here and are
    // reused by the later branches. The credit branch is an aggregate without group by, so it
    // would always return one row; "having count(*) > 0" drops that row when the sales took no
    // credit. `vendas` is pasted in twice, so it must be a valid in-list or subquery.
    return QStringList{
        "select cadmoeda.tipo, max(cadmoeda.moeda) moeda, sum(cadformapag.valor) valor,",
        " null txid, null e2eid",
        " from cadformapag join cadmoeda on cadmoeda.codmoeda = cadformapag.codmoeda",
        " where cadformapag.numped in (" + vendas + ") group by cadmoeda.tipo",
        " union all select 'TROCA', '', sum(abs(credcli.valor)), null, null from credcli",
        " where credcli.NumPedDest in (" + vendas + ") having count(*) > 0"};
}

}  // namespace

void ConsultaFormasDaVenda(Query& q, qint64 numped, bool comPix) {
    // One sale is named through the parameter, so the shared text reads "in (:numped)". The
    // branches added below reuse the same parameter name.
    q.SQL = somaDasFormas(QStringLiteral(":numped"));
    // The card's instalments one by one, their number where the PIX ids go.
    q.SQL << " union all select 'PARCELA', '', cadformapag.valor, cadformapag.parcela, null"
             " from cadformapag join cadmoeda on cadmoeda.codmoeda = cadformapag.codmoeda"
             " where cadformapag.numped = :numped and cadmoeda.tipo = 'CC'";
    // With comPix false the statement never names pixcobranca.
    if (comPix) {
        q.SQL << " union all select 'PIXID', '', 0, txid, e2eid from pixcobranca"
                 " where pixcobranca.numped = :numped";
    }
    q.ParamByName("numped", numped);
}

void ConsultaFormasDoPeriodo(Query& q, const QDate& inicio, const QDate& fim) {
    // For a period, the sales come from a subquery with the report's final-sale condition. Its
    // :inicio and :fim are bound just below.
    q.SQL = somaDasFormas(QStringLiteral("select pedido.numped from pedido where ") +
                          RelatorioVendas::kVendaFinalDoPeriodo);
    q.ParamByName("inicio", inicio);
    q.ParamByName("fim", fim);
}

// Each tender is rounded to two decimals, cash gets the change added back, and zero sums are
// dropped. The lines are then sorted, and the PIX ids and card instalments are attached to their
// lines.
std::vector<FormaDaVenda> FormasDaVenda(Query& q, Dinheiro troco) {
    std::vector<std::pair<int, FormaDaVenda>> formas;  // the receipt's order, the tender
    QString txid, e2eid;
    std::vector<std::pair<int, Dinheiro>> parcelas;  // number, value
    for (q.First(); !q.Eof(); q.Next()) {
        const QString tipo = q.FieldByName("tipo").AsString();
        // Instalment rows carry the instalment's number in the txid column. They are kept aside
        // until the card's line is known.
        if (tipo == QLatin1String(kParcela)) {
            parcelas.emplace_back(
                q.FieldByName("txid").AsInteger(),
                Dinheiro::DeDouble(q.FieldByName("valor").AsFloat()).Arredondado(2));
            continue;
        }
        // When several PIXID rows come back, the ids of the last one read are the ones kept.
        if (tipo == QLatin1String(kPix)) {
            txid = q.FieldByName("txid").AsString();
            e2eid = q.FieldByName("e2eid").AsString();
            continue;
        }
        Dinheiro valor = Dinheiro::DeDouble(q.FieldByName("valor").AsFloat()).Arredondado(2);
        // Example: a cash row of 42,00 with troco 8,00 prints 50,00, the amount handed over.
        if (tipo == QLatin1String("D")) {
            valor += troco;
        }
        // A tender whose sum is exactly zero gets no line. Negative sums are still printed.
        if (valor != Dinheiro()) {
            formas.push_back(
                {ordem(tipo), {rotuloDe(tipo, q.FieldByName("moeda").AsString()), valor, {}, {}}});
        }
    }
    // stable_sort keeps the query's order among the currencies that share position 50.
    std::stable_sort(formas.begin(), formas.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FormaDaVenda> ordenadas;
    for (auto& [_, forma] : formas) {
        // The ids and instalments are attached by label. If no line carries that label, for
        // example because the tender summed to zero, they are dropped.
        if (forma.rotulo == QLatin1String("PIX")) {
            forma.txid = txid;
            forma.e2eid = e2eid;
        }
        if (forma.rotulo == QLatin1String("CARTAO DE CREDITO")) {
            // The instalments are sorted by their number, so the card's list is in payment order
            // whatever order the query returned them in.
            std::sort(parcelas.begin(), parcelas.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [_, valor] : parcelas) {
                forma.parcelas.push_back(valor);
            }
        }
        ordenadas.push_back(std::move(forma));
    }
    return ordenadas;
}

// Builds only the four tenders the register state holds, in the receipt's order. Only positive
// amounts become lines, and no change is added here.
std::vector<FormaDaVenda> FormasDoEstado(const EstadoCaixa& estado) {
    std::vector<FormaDaVenda> formas;
    const std::pair<const char*, Dinheiro> valores[] = {
        {"DINHEIRO", estado.PagoDinheiro},
        {"PIX", estado.PagoPix},
        {"CARTAO DE CREDITO", estado.PagoCartaoCredito},
        {"CARTAO DE DEBITO", estado.PagoDebito}};
    for (const auto& [rotulo, valor] : valores) {
        if (valor > Dinheiro()) {
            const bool pix = QLatin1String(rotulo) == QLatin1String("PIX");
            formas.push_back({QString::fromLatin1(rotulo), valor, pix ? estado.TxidPix : QString(),
                              pix ? estado.E2eIdPix : QString(),
                              QLatin1String(rotulo) == QLatin1String("CARTAO DE CREDITO")
                                  ? estado.ParcelasCartao
                                  : std::vector<Dinheiro>{}});
        }
    }
    return formas;
}

// An empty or single-instalment list prints nothing. Otherwise the text uses the count of values
// equal to the first one, plus the first and last values. Example: {33,33; 33,33; 33,34} has two
// equal to the first, giving "2 x 33,33 + 1 x 33,34".
QString DescreveParcelas(const std::vector<Dinheiro>& parcelas) {
    if (parcelas.size() < 2) {
        return {};
    }
    const auto reais = [](Dinheiro v) { return FormatFloat("##,##0.00", v.ParaDouble()); };
    const Dinheiro primeira = parcelas.front();
    const Dinheiro ultima = parcelas.back();
    const auto iguais = static_cast<int>(std::count(parcelas.begin(), parcelas.end(), primeira));
    if (iguais == static_cast<int>(parcelas.size())) {
        return QStringLiteral("%1 x %2").arg(parcelas.size()).arg(reais(primeira));
    }
    return QStringLiteral("%1 x %2 + 1 x %3").arg(iguais).arg(reais(primeira), reais(ultima));
}
