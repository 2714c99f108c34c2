// Scan to item: the lookup of what was scanned, the item's stock, row and totals, and the item
// list's refresh, against the private MariaDB with generated catalogues (scripts/bench).
// Reports p50 and p99 per case, for a catalogue of 2,000 and one of 200,000 products.
#include "bench_comum.h"
#include "selling/caixa.h"
#include "selling/in_store.h"
#include "servidor/query.h"
#include "tempos_por_chamada.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <algorithm>
#include <memory>

namespace {

QString ean13(const QString& doze) {
    return doze + QString::number(TInStore::DigitoEan13(doze));
}

// One register on one catalogue, with a sale open.
struct Registro {
    explicit Registro(const QString& banco) {
        ConectaBench(conexao, banco);
        caixa = std::make_unique<Caixa>(conexao, dialogos);
        caixa->qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa->MostraConsultaProdutos = [] {};
        caixa->AbrirCupom1Click();
    }
    void vende(const QString& codigo) {
        caixa->Tela.EditNum15 = "1";
        caixa->Tela.Edit1 = codigo;
        caixa->AchaProd();
    }
    Conexao conexao;
    SemDialogos dialogos;
    std::unique_ptr<Caixa> caixa;
};

// Closed before the application object goes.
std::map<int, std::unique_ptr<Registro>> registros;

Registro& registro(int produtos) {
    auto& r = registros[produtos];
    if (!r) {
        r = std::make_unique<Registro>(QString("bench_%1").arg(produtos));
    }
    return *r;
}

enum Caso { CodigoDeBarras, BarrasExtra, CodigoInterno, Referencia, Etiqueta, Nada, Item50 };

QString codigoDoCaso(Caso caso, int produtos, int i) {
    const int n = 1 + (i * 7919) % produtos;
    const int dez = 10 * (1 + (i * 7919) % (produtos / 10));
    switch (caso) {
        case CodigoDeBarras:
            return ean13(QString("7895%1").arg(n, 8, 10, QChar('0')));
        case BarrasExtra:
            return ean13(QString("7894%1").arg(dez, 8, 10, QChar('0')));
        case CodigoInterno:
            return QString::number(100000 + n);
        case Referencia:
            return QString("G%1").arg(n);
        case Etiqueta:
            return ean13("210010000634");
        case Nada:
            return QString("999%1").arg(n);
        case Item50:
            return ean13(QString("7895%1").arg(n, 8, 10, QChar('0')));
    }
    return {};
}

void BM_ScanToItem(benchmark::State& estado) {
    const auto caso = static_cast<Caso>(estado.range(0));
    const int produtos = static_cast<int>(estado.range(1));
    Registro& r = registro(produtos);
    Caixa& caixa = *r.caixa;
    // The 50th item: the sale holds 49 before each measured scan.
    const int antes = caso == Item50 ? 49 : 0;
    while (static_cast<int>(caixa.Itens.Itens().size()) < antes) {
        r.vende(codigoDoCaso(CodigoDeBarras, produtos,
                             100000 + static_cast<int>(caixa.Itens.Itens().size())));
    }
    TemposPorChamada tempos;
    int i = 0;
    // Statements sent during the measured scans (the transaction's begin and commit not counted).
    qint64 comandos = 0;
    bool medindo = false;
    r.conexao.AoExecutar = [&](const QString&) { comandos += medindo ? 1 : 0; };
    for (auto _ : estado) {
        const QString codigo = codigoDoCaso(caso, produtos, i++);
        medindo = true;
        tempos.Mede(estado, [&] { r.vende(codigo); });
        medindo = false;
        if (static_cast<int>(caixa.Itens.Itens().size()) > antes) {
            caixa.CancelarltimoItem1Click();  // back to the same sale size, not measured
        }
    }
    tempos.Publica(estado);
    r.conexao.AoExecutar = nullptr;
    estado.counters["comandos"] =
        static_cast<double>(comandos) / static_cast<double>(std::max<int64_t>(1, i));
}

// One trivial statement there and back: the floor under every statement above.
void BM_IdaEVolta(benchmark::State& estado) {
    Registro& r = registro(2000);
    Query q(r.conexao);
    q.SQL << "select codfilial from cadparametos where codfilial = :f";
    TemposPorChamada tempos;
    for (auto _ : estado) {
        tempos.Mede(estado, [&] {
            q.ParamByName("f", 1);
            q.Open();
        });
    }
    tempos.Publica(estado);
}
BENCHMARK(BM_IdaEVolta)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void casos(benchmark::internal::Benchmark* b) {
    b->ArgNames({"caso", "produtos"});
    for (int produtos : {2000, 200000}) {
        for (int caso = CodigoDeBarras; caso <= Item50; ++caso) {
            b->Args({caso, produtos});
        }
    }
}
BENCHMARK(BM_ScanToItem)
    ->Apply(casos)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    registros.clear();
    return 0;
}
