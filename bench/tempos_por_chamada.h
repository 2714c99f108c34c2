#pragma once

// The time of every single call of a benchmark loop, reported as its p50 and p99 (in ms) beside
// the mean Google Benchmark gives, and the CPU time the calling thread spent in the calls alone,
// as means: in the program (usr_ms) and in the kernel on its behalf (sys_ms; with a server on
// loopback this holds the delivery of every packet to the server). The benchmark runs with
// UseManualTime().
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <vector>

class TemposPorChamada {
public:
    template <class Chamada>
    void Mede(benchmark::State& estado, Chamada&& chamada) {
        const rusage antes = usoDaLinha();
        const auto inicio = std::chrono::steady_clock::now();
        chamada();
        const double segundos =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        const rusage depois = usoDaLinha();
        usrMs_ += ms(depois.ru_utime) - ms(antes.ru_utime);
        sysMs_ += ms(depois.ru_stime) - ms(antes.ru_stime);
        estado.SetIterationTime(segundos);
        ms_.push_back(segundos * 1000);
    }

    void Publica(benchmark::State& estado) {
        std::sort(ms_.begin(), ms_.end());
        estado.counters["p50_ms"] = Percentil(0.50);
        estado.counters["p99_ms"] = Percentil(0.99);
        const double n = ms_.empty() ? 1.0 : static_cast<double>(ms_.size());
        estado.counters["usr_ms"] = usrMs_ / n;
        estado.counters["sys_ms"] = sysMs_ / n;
    }

private:
    static rusage usoDaLinha() {
        rusage uso{};
        getrusage(RUSAGE_THREAD, &uso);
        return uso;
    }
    static double ms(const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000;
    }
    double Percentil(double p) const {
        return ms_.empty() ? 0.0 : ms_[std::min(ms_.size() - 1, size_t(p * ms_.size()))];
    }

    std::vector<double> ms_;
    double usrMs_ = 0;
    double sysMs_ = 0;
};
