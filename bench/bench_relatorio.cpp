// The sales report on the generated catalogue of 200,000 products (1,000,000 past items in
// 50,000 sales over a year): opening it (both lists and the total) for a month and for a year,
// and building the printed detailed report with its cash/card split.
#include "bench_comum.h"
#include "documents/relatorio_vendas.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>

namespace {

Conexao& conexao() {
    static Conexao c;
    if (!c.Connected()) {
        ConectaBench(c, "bench_200000");
    }
    return c;
}
void AbreRelatorio(benchmark::State& estado) {
    RelatorioVendas relatorio(conexao());
    const QDate fim = QDate::currentDate();
    const QDate inicio = fim.addDays(-static_cast<int>(estado.range(0)) + 1);
    for (auto _ : estado) {
        relatorio.Pesquisa(inicio, fim);
        benchmark::DoNotOptimize(relatorio.TotalPeriodo());
    }
    estado.counters["vendas"] = relatorio.qryFaturamento.RecordCount();
}
BENCHMARK(AbreRelatorio)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->UseRealTime();

void RelatorioDetalhado(benchmark::State& estado) {
    RelatorioVendas relatorio(conexao());
    const QDate fim = QDate::currentDate();
    relatorio.Pesquisa(fim.addDays(-static_cast<int>(estado.range(0)) + 1), fim);
    const RelatorioVendas::Cabecalho c{"CAIXA", QDateTime::currentDateTime(), "", ""};
    for (auto _ : estado) {
        benchmark::DoNotOptimize(relatorio.Detalhado(48, c));
    }
}
BENCHMARK(RelatorioDetalhado)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
