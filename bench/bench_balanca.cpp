// What a weighed scan costs the till in waiting for the checkout scale (the reading the sale window
// makes before ringing the item up): with a scale that answers at once (a loopback peer answering
// ENQ with a stable weight), and with the scale away (a port nobody listens on): there the first
// reading costs at most the scale's time (Tempo, 500 ms here) and the next ones nothing, the
// scale being tried again off the till's thread.
#include "balanca/balanca_em_segundo_plano.h"

#include "portas_locais.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int kTempo = 500;

// A scale on loopback: every ENQ is answered with 1,234 kg (or, switched off behind its
// converter, never).
class BalancaLocal {
public:
    explicit BalancaLocal(bool responde = true) : responde_(responde) {
        servidor_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in e{};
        e.sin_family = AF_INET;
        e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(servidor_, reinterpret_cast<sockaddr*>(&e), sizeof e);
        ::listen(servidor_, 4);
        socklen_t n = sizeof e;
        ::getsockname(servidor_, reinterpret_cast<sockaddr*>(&e), &n);
        porta_ = ntohs(e.sin_port);
        linha_ = std::thread([this] { atende(); });
    }
    ~BalancaLocal() {
        parar_ = true;
        linha_.join();
        ::close(servidor_);
    }
    int Porta() const { return porta_; }

private:
    void atende() {
        int cliente = -1;
        while (!parar_) {
            pollfd p{cliente >= 0 ? cliente : servidor_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            if (cliente < 0) {
                cliente = ::accept(servidor_, nullptr, nullptr);
                continue;
            }
            char b[64];
            const ssize_t lidos = ::read(cliente, b, sizeof b);
            if (lidos <= 0) {
                ::close(cliente);
                cliente = -1;
                continue;
            }
            if (responde_) {
                ::write(cliente,
                        "\x02"
                        "01234\x03",
                        7);
            }
        }
        if (cliente >= 0) {
            ::close(cliente);
        }
    }
    bool responde_;
    int servidor_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    std::thread linha_;
};

void mede(benchmark::State& estado, const QString& porta) {
    BalancaEmSegundoPlano balanca({porta, {}, {}, kTempo});
    double maior = 0;
    for (auto _ : estado) {
        const auto inicio = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(balanca.Le());
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        maior = std::max(maior, s);
        estado.SetIterationTime(s);
    }
    estado.counters["maior_ms"] = maior * 1000;
}

void BM_PesagemBalancaRespondendo(benchmark::State& estado) {
    BalancaLocal balanca;
    mede(estado, QStringLiteral("TCP:127.0.0.1:%1").arg(balanca.Porta()));
}
BENCHMARK(BM_PesagemBalancaRespondendo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

void BM_PesagemBalancaFora(benchmark::State& estado) {
    mede(estado, QStringLiteral("TCP:127.0.0.1:%1").arg(PortaLocalFechada()));
}
BENCHMARK(BM_PesagemBalancaFora)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PesagemBalancaMuda(benchmark::State& estado) {
    BalancaLocal muda(false);
    mede(estado, QStringLiteral("TCP:127.0.0.1:%1").arg(muda.Porta()));
}
BENCHMARK(BM_PesagemBalancaMuda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

PDV_BENCHMARK_MAIN_COM_QT()
