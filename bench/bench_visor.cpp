// What the pole display costs the till: the sale window hands each moment to the display
// (VisorCliente::Mostra) as a scan rings an item up. With the display answering (a file) and with
// it away (a TCP port nobody listens on, tried again every half second), the hand-over must cost
// the same: the till never waits for the display.
#include "cliente/visor_cliente.h"

#include "portas_locais.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace {

MomentoDaVenda item(int n) {
    MomentoDaVenda m;
    m.tipo = MomentoDaVenda::Tipo::Item;
    m.descricao = "FEIJAO CARIOCA 1KG";
    m.quantidade = QString::number(n);
    m.preco = Dinheiro::DeTexto("8,49");
    m.valor = m.preco * n;
    m.total = m.valor;
    return m;
}

// Each iteration is one scan's hand-over; between scans the cashier takes 20 ms, time in which
// the display's thread tries its port (and, the display away, pauses).
void mede(benchmark::State& estado, const QString& porta) {
    VisorCliente visor({porta, {}, 20, 2, 500});
    int n = 0;
    for (auto _ : estado) {
        const auto inicio = std::chrono::steady_clock::now();
        visor.Mostra(item(++n));
        const auto fim = std::chrono::steady_clock::now();
        estado.SetIterationTime(std::chrono::duration<double>(fim - inicio).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void BM_VisorPresente(benchmark::State& estado) {
    QTemporaryDir pasta;
    mede(estado, "FILE:" + pasta.filePath("visor.bin"));
}
BENCHMARK(BM_VisorPresente)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_VisorFora(benchmark::State& estado) {
    mede(estado, QStringLiteral("TCP:127.0.0.1:%1").arg(PortaLocalFechada()));
}
BENCHMARK(BM_VisorFora)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace

PDV_BENCHMARK_MAIN_COM_QT()
