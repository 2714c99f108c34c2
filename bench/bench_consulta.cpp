// The product search on the generated catalogue of 200,000 products: the first page ready for
// a filter that matches every product, one product and none (scripts/bench).
#include "bench_comum.h"
#include "sale/caixa.h"
#include "sale/consulta_produtos.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>

namespace {

Caixa& caixa() {
    static Conexao conexao;
    static SemDialogos dialogos;
    static Caixa c(conexao, dialogos);
    if (!conexao.Connected()) {
        ConectaBench(conexao, "bench_200000");
    }
    return c;
}
void Consulta(benchmark::State& estado, const char* filtro) {
    ConsultaProdutos consulta(caixa());
    for (auto _ : estado) {
        consulta.Edit1Change(QString::fromLatin1(filtro));
        benchmark::DoNotOptimize(consulta.Linhas().size());
    }
    estado.counters["linhas"] = static_cast<double>(consulta.Linhas().size());
}
BENCHMARK_CAPTURE(Consulta, abrir_todos, "")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(20)
    ->ComputeStatistics("p99", [](const std::vector<double>& v) {
        std::vector<double> o(v);
        std::sort(o.begin(), o.end());
        return o[static_cast<size_t>(0.99 * (o.size() - 1))];
    });
BENCHMARK_CAPTURE(Consulta, gerado_todos, "GERADO")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Consulta, um, "7895001234560")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Consulta, nenhum, "XYZXYZ")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
