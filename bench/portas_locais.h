#pragma once

// What the benchmarks of the devices at the till share: a loopback port nobody listens on (a
// device unplugged: connecting is refused at once), and the main of a benchmark whose device
// threads speak to the program's event loop.
#include <benchmark/benchmark.h>
#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline int PortaLocalFechada() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    socklen_t tamanho = sizeof endereco;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    ::close(s);
    return ntohs(endereco.sin_port);
}

#define PDV_BENCHMARK_MAIN_COM_QT()             \
    int main(int argc, char** argv) {           \
        QCoreApplication aplicacao(argc, argv); \
        benchmark::Initialize(&argc, argv);     \
        benchmark::RunSpecifiedBenchmarks();    \
        benchmark::Shutdown();                  \
        return 0;                               \
    }
