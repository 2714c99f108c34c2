#include "parcelas.h"

#include "selling/configuracoes.h"
#include "servidor/query.h"

qint64 MoedaDoTipo(Conexao& conexao, const QString& tipo) {
    Query q(conexao);
    ConsultaMoedaDoTipo(q, tipo);
    q.OpenLembrado();
    return q.IsEmpty() ? 0 : q.FieldByName("codmoeda").AsInteger();
}

std::vector<Parcela> CalculaParcelas(Conexao& conexao, const Pagamento::Copias& valores,
                                     int parcelas, const QDate& hoje) {
    parcelas = std::clamp(parcelas, 1, 6);
    Dinheiro valorParcela;
    Dinheiro resto;
    try {
        valorParcela = valores.cartao.Dividido(Dinheiro::DeUnidades(parcelas * Dinheiro::Escala))
                           .value_or(Dinheiro())
                           .Arredondado(2);
        resto = valores.cartao - valorParcela * parcelas;
    } catch (const std::overflow_error&) {
        valorParcela = resto = Dinheiro();
    }

    std::vector<Parcela> lista;
    auto uma = [&](const QString& tipo, Dinheiro valor, const QDate& vencimento) {
        if (valor > Dinheiro()) {
            lista.push_back({MoedaDoTipo(conexao, tipo), valor, vencimento, "1", 1, tipo});
        }
    };
    // Cash net of the change: the change paid from the drawer leaves its books even when the
    // customer handed no cash (an exchange credit above what was owed).
    if (valores.dinheiro > Dinheiro() || valores.troco > Dinheiro()) {
        lista.push_back(
            {MoedaDoTipo(conexao, "D"), valores.dinheiro - valores.troco, hoje, "1", 1, "D"});
    }
    uma("PX", valores.pix, hoje);
    uma("PR", valores.promissoria, hoje.addMonths(1));
    uma("CD", valores.debito, hoje.addDays(2));
    if (valores.cartao > Dinheiro()) {
        const qint64 moeda = MoedaDoTipo(conexao, "CC");
        for (int i = 1; i <= parcelas; ++i) {
            const Dinheiro valor = i == parcelas ? valorParcela + resto : valorParcela;
            // The card pays the shop month by month: instalment i falls due i months on.
            lista.push_back({moeda, valor, hoje.addMonths(i), QString::number(i), parcelas, "CC"});
        }
    }
    return lista;
}
