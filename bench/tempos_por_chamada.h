#pragma once

// The time of every single call of a benchmark loop, reported as its p50 and p99 (in ms) beside
// the mean Google Benchmark gives. The benchmark runs with UseManualTime().
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

class TemposPorChamada {
public:
    template <class Chamada>
    void Mede(benchmark::State& estado, Chamada&& chamada) {
        const auto inicio = std::chrono::steady_clock::now();
        chamada();
        const double segundos =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        estado.SetIterationTime(segundos);
        ms_.push_back(segundos * 1000);
    }

    void Publica(benchmark::State& estado) {
        std::sort(ms_.begin(), ms_.end());
        estado.counters["p50_ms"] = Percentil(0.50);
        estado.counters["p99_ms"] = Percentil(0.99);
    }

private:
    double Percentil(double p) const {
        return ms_.empty() ? 0.0 : ms_[std::min(ms_.size() - 1, size_t(p * ms_.size()))];
    }

    std::vector<double> ms_;
};
