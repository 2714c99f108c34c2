// The product search on the generated catalogue of 200,000 products: the first page ready for
// a filter that matches every product, one product and none, and the search window from its
// creation to its first rows painted (offscreen) (scripts/bench).
#include "bench_comum.h"
#include "selling/busca_em_segundo_plano.h"
#include "selling/caixa.h"
#include "selling/consulta_produtos.h"
#include "servidor/atualizacao_esquema.h"
#include "tempos_por_chamada.h"
#include "windows/consulta_produtos.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QEventLoop>

namespace {

Caixa& caixa() {
    static Conexao conexao;
    static SemDialogos dialogos;
    static Caixa c(conexao, dialogos);
    if (!conexao.Connected()) {
        ConectaBench(conexao, "bench_200000");
        CriaIndices(conexao);  // as the register does when it connects
    }
    return c;
}
void Consulta(benchmark::State& estado, const char* filtro) {
    ConsultaProdutos consulta(caixa());
    TemposPorChamada tempos;
    for (auto _ : estado) {
        tempos.Mede(estado, [&] { consulta.Edit1Change(QString::fromLatin1(filtro)); });
    }
    tempos.Publica(estado);
    estado.counters["linhas"] = static_cast<double>(consulta.Linhas().size());
}
// The same search asked for by the typing: read on the search's own connection and thread, handed
// back to this thread's event loop.
void ConsultaAoDigitar(benchmark::State& estado, const char* filtro) {
    BuscaEmSegundoPlano busca(caixa().conexao());
    QEventLoop laco;
    size_t linhas = 0;
    busca.AoTerminar = [&](const QString&, ConsultaProdutos::Pagina pagina) {
        linhas = pagina.linhas.size();
        laco.quit();
    };
    TemposPorChamada tempos;
    for (auto _ : estado) {
        tempos.Mede(estado, [&] {
            busca.Pede(QString::fromLatin1(filtro));
            laco.exec();
        });
    }
    tempos.Publica(estado);
    estado.counters["linhas"] = static_cast<double>(linhas);
}
void JanelaAbre(benchmark::State& estado) {
    TemposPorChamada tempos;
    for (auto _ : estado) {
        tempos.Mede(estado, [&] {
            TfrmConsultaProdutos janela(caixa());
            janela.show();
            janela.repaint();
        });
    }
    tempos.Publica(estado);
}
BENCHMARK(JanelaAbre)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

void Casos(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);
}
BENCHMARK_CAPTURE(Consulta, abrir_todos, "")->Apply(Casos);
BENCHMARK_CAPTURE(Consulta, gerado_todos, "GERADO")->Apply(Casos);
BENCHMARK_CAPTURE(Consulta, um, "7895001234560")->Apply(Casos);
BENCHMARK_CAPTURE(Consulta, nenhum, "XYZXYZ")->Apply(Casos);
BENCHMARK_CAPTURE(ConsultaAoDigitar, gerado_todos, "GERADO")->Apply(Casos);
BENCHMARK_CAPTURE(ConsultaAoDigitar, um, "7895001234560")->Apply(Casos);
BENCHMARK_CAPTURE(ConsultaAoDigitar, nenhum, "XYZXYZ")->Apply(Casos);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
