// The product search on the generated catalogue of 200,000 products: the first page ready for
// a filter that matches every product, one product and none (scripts/bench).
#include "data/conexao.h"
#include "data/dialogos.h"
#include "sale/caixa.h"
#include "sale/consulta_produtos.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>

namespace {

struct SemDialogos : Dialogos {
    void Mensagem(const QString&, const QString&, Icone) override {}
    bool Pergunta(const QString&, const QString&, Icone) override { return true; }
    std::optional<QString> Entrada(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

QString le(const QString& arquivo) {
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).trimmed();
}

Caixa& caixa() {
    static Conexao conexao;
    static SemDialogos dialogos;
    static Caixa c(conexao, dialogos);
    if (!conexao.Connected()) {
        const QString pasta = qEnvironmentVariable("PDV_BENCH_DB_DIR");
        conexao.Server = "127.0.0.1";
        conexao.Port = le(pasta + "/port").toInt();
        conexao.Password = le(pasta + "/senha");
        conexao.Database = "bench_200000";
        conexao.Connect();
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
BENCHMARK_CAPTURE(Consulta, abrir_todos, "")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(20)->ComputeStatistics("p99", [](const std::vector<double>& v) {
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
