// Selling through an outage on the generated catalogue of 200,000 products (scripts/bench): the
// local copy made (time, file size) and the longest the window's thread went without running
// while the copy was made beside it; scan-to-item from the copy; the delivery of the journal's
// sales (sales per second).
#include "bench_comum.h"
#include "contingency/atualizacao_retrato.h"
#include "contingency/contingencia.h"
#include "contingency/entrega_contingencia.h"
#include "locais/diario_local.h"
#include "locais/retrato_local.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "tempos_por_chamada.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>

#include <random>

namespace {

// One temporary folder for the whole run, made on first call and shared by every benchmark here,
// so the copy that RetratoAtualiza leaves in it is the one ScanToItemEmContingencia reuses.
QTemporaryDir& pasta() {
    static QTemporaryDir p;
    return p;
}
QString retrato() {
    return pasta().filePath("retrato.sqlite");
}
// Connects to bench_200000 and brings the schema up to date on the first call; later calls return
// the same connection, reconnecting only if it dropped.
Conexao& conexao() {
    static Conexao c;
    if (!c.Connected()) {
        ConectaBench(c, "bench_200000");
        AtualizaEsquema(c);
    }
    return c;
}

// Each iteration refreshes the same file in place, so the counters describe the copy left by the
// last refresh.
void RetratoAtualiza(benchmark::State& estado) {
    RetratoLocal copia(retrato());
    TemposPorChamada tempos;
    for (auto _ : estado) {
        tempos.Mede(estado, [&] { copia.Atualiza(conexao(), 1); });
    }
    tempos.Publica(estado);
    estado.counters["produtos"] = static_cast<double>(copia.Le().produtos);
    estado.counters["arquivo_MB"] = static_cast<double>(QFileInfo(retrato()).size()) / 1e6;
}
BENCHMARK(RetratoAtualiza)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The refresh on its own thread while this one runs a 5 ms timer, as the window's event loop:
// the longest gap between two ticks is the longest the window could not paint or take a key.
void RetratoNaoPrendeAJanela(benchmark::State& estado) {
    // Kept across iterations, so it holds the largest gap seen in any of them.
    double maiorPausa = 0;
    for (auto _ : estado) {
        // A fresh refresher per iteration, writing to its own file so retrato.sqlite stays as the
        // other benchmarks expect it.
        AtualizacaoRetrato atualizacao(conexao(), pasta().filePath("ao_lado.sqlite"), 1);
        QEventLoop laco;
        atualizacao.AoTerminar = [&](const RetratoLocal::Resumo&) { laco.quit(); };
        // Failure also ends the loop, so a failed refresh still finishes the iteration and is not
        // reported as an error.
        atualizacao.AoFalhar = [&](const QString&) { laco.quit(); };
        QElapsedTimer relogio;
        relogio.start();
        QTimer tique;
        QObject::connect(&tique, &QTimer::timeout, [&] {
            // restart() returns the milliseconds since the previous tick. The first gap is counted
            // from start(), so it also covers Pede(), since timers fire only once exec() runs.
            maiorPausa = std::max(maiorPausa, static_cast<double>(relogio.restart()));
        });
        tique.start(5);
        atualizacao.Pede();
        laco.exec();
    }
    estado.counters["maior_pausa_ms"] = maiorPausa;
}
BENCHMARK(RetratoNaoPrendeAJanela)->Unit(benchmark::kMillisecond)->Iterations(1);

Caixa& caixaEmContingencia(Contingencia& contingencia) {
    static SemDialogos dialogos;
    static Caixa caixa(conexao(), dialogos);
    caixa.Sessao = {"CAIXA", "1", "1", "1"};
    caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    caixa.contingencia = &contingencia;
    return caixa;
}

void ScanToItemEmContingencia(benchmark::State& estado) {
    // An invalid feitoEm means no copy exists yet in this run's folder, so one is made before
    // timing starts.
    if (!RetratoLocal(retrato()).Le().feitoEm.isValid()) {
        RetratoLocal(retrato()).Atualiza(conexao(), 1);
    }
    Contingencia contingencia(retrato(), pasta().filePath("diario_scan.sqlite"));
    contingencia.Entra();
    Caixa& caixa = caixaEmContingencia(contingencia);
    // A fixed seed, so every run scans the same sequence of product numbers in 1..200000.
    std::mt19937 sorte(7);
    TemposPorChamada tempos;
    int itens = 0;
    for (auto _ : estado) {
        caixa.Tela.EditNum15 = "1";
        caixa.Tela.Edit1 = QString::number(1 + sorte() % 200000);
        tempos.Mede(estado, [&] { caixa.AchaProd(); });
        // After each 50 scans the sale is cancelled in the journal and marked closed, so the next
        // scan opens a new sale; this step is outside the measured call.
        if (++itens % 50 == 0) {  // sales of 50 items
            contingencia.CancelaVenda();
            caixa.Estado.CupomAberto = false;
        }
    }
    tempos.Publica(estado);
    caixa.contingencia = nullptr;
}
BENCHMARK(ScanToItemEmContingencia)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(500);

// Sales of 10 items, paid in cash, written to a journal and then delivered.
void EntregaDeVendas(benchmark::State& estado) {
    // The 10 items at 2.5 each give the 25 written as the sale's total below.
    const int vendas = 50;
    Query catalogo(conexao());
    catalogo.SQL = QStringList{"select codprod from cadprod where punit > 0 limit 500"};
    catalogo.Open();
    std::vector<qint64> codigos;
    for (catalogo.First(); !catalogo.Eof(); catalogo.Next()) {
        codigos.push_back(catalogo.FieldByName("codprod").AsInteger());
    }
    double porSegundo = 0;
    for (auto _ : estado) {
        // Writing the journal is outside the timing; only the delivery is measured.
        estado.PauseTiming();
        QTemporaryDir aqui;
        const QString caminho = aqui.filePath("diario.sqlite");
        {
            DiarioLocal diario(caminho);
            for (int v = 0; v < vendas; ++v) {
                const qint64 local = diario.AbreVenda();
                diario.Registra(local, "abre", {{"numped", 0}, {"itens", QJsonArray()}});
                for (int i = 0; i < 10; ++i) {
                    diario.Registra(local, "item",
                                    {{"coditem", -1 - i},
                                     {"codprod", codigos[(v * 10 + i) % codigos.size()]},
                                     {"descricao", "PRODUTO"},
                                     {"und", "UN"},
                                     {"qt", "1"},
                                     {"punit", 2.5},
                                     {"vlliq", 2.5}});
                }
                const QString total = QString::number(Dinheiro::DeTexto("25").Unidades());
                diario.Registra(local, "fecha",
                                {{"tela", QJsonObject{{"edtDinheiro", total},
                                                      {"edtVlLiq", total},
                                                      {"edtVlPedido", total}}},
                                 {"trabalho", QJsonObject{{"dinheiro", total}, {"liquido", total}}},
                                 {"spParcelas", 1},
                                 {"codfunc", "0"}});
                diario.Encerra(local);
            }
        }
        // Reopened only after the inner scope has closed the journal that wrote the sales.
        DiarioLocal diario(caminho);
        estado.ResumeTiming();
        QElapsedTimer relogio;
        relogio.start();
        const auto resultado =
            EntregaContingencia(conexao(), diario, {"CAIXA", "1", "1", "1"}).EntregaPendentes();
        // The max() guards against a zero elapsed time: for example, 50 sales in 400 ms gives 125
        // per second. Only the last iteration's figure is kept.
        porSegundo = resultado.entregues * 1000.0 / std::max<qint64>(1, relogio.elapsed());
        // A refused sale fails the benchmark with the first refusal's text and stops the
        // iterations.
        if (!resultado.recusas.isEmpty()) {
            estado.SkipWithError(qPrintable(resultado.recusas.first()));
            break;
        }
    }
    estado.counters["vendas_por_s"] = porSegundo;
}
BENCHMARK(EntregaDeVendas)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
