// The owner's dashboard on a big shop (scripts/bench: 200,000 products, 30 days of 5,000 sales,
// 8 drawers open today with drops, the day's cancellations and discounts): what each view costs
// to read, as the page asks for it every 30 seconds. Targets: a day within 100 ms, 30 days within
// 300 ms.
#include "bench_comum.h"
#include "painel/relatorios_painel.h"
#include "painel/resumo_dia.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/query.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>

namespace {

Conexao& conexao() {
    static Conexao c;
    if (!c.Connected()) {
        c.TempoLimiteConexaoSegundos = 60;  // a month's products on a loaded machine
        ConectaBench(c, "bench_painel");
        AtualizaEsquema(c);  // as every register does after connecting: its tables and indexes
        CriaIndices(c);
        Query q(c);
        q.SQL = QStringList{"select count(*) n from caixaturno"};
        q.Open();
        if (q.FieldByName("n").AsInteger() == 0) {
            // Today's drawers, cancellations and discounts (the register's own tables).
            c.ExecutaTexto(
                "insert into caixaturno (codfilial, codcaixa, codusur, aberto_em, fundo) select "
                "1, seq, 1, timestamp(curdate(), '07:00:00'), 100 from seq_1_to_8");
            c.ExecutaTexto(
                "insert into caixamovimento (idturno, tipo, valor, motivo, codusur, momento, "
                "chave) select t.idturno, 'S', 50, 'COFRE', 1, timestamp(curdate(), "
                "sec_to_time(36000 + s.seq * 3600)), concat('bench-', t.idturno, '-', s.seq) "
                "from caixaturno t join seq_1_to_4 s");
            c.ExecutaTexto(
                "insert into vendacancelada (numped, tipo, valor, momento, codusur, codcaixa, "
                "codfilial) select seq, if(mod(seq, 3) = 0, 'V', 'I'), 12.5, "
                "timestamp(curdate(), sec_to_time(30000 + seq * 60)), 1, 1 + mod(seq, 8), 1 "
                "from seq_1_to_200");
            c.ExecutaTexto(
                "insert into liberacaopreco (codusuario, usuario, data, hora, numped, vlDesconto) "
                "select 1, 'GERENTE', curdate(), sec_to_time(30000 + seq * 60), seq, 2.5 from "
                "seq_1_to_100");
        }
    }
    return c;
}

void ResumoDoDia(benchmark::State& estado) {
    ResumoDia resumo(conexao());
    const QDate hoje = QDate::currentDate();
    QJsonObject r;
    for (auto _ : estado) {
        r = resumo.Le(hoje);
        benchmark::DoNotOptimize(r);
    }
    estado.counters["vendas"] = r["vendas"].toInt();
}
BENCHMARK(ResumoDoDia)->Unit(benchmark::kMillisecond)->UseRealTime();

void Dias(benchmark::State& estado) {
    RelatoriosPainel relatorios(conexao());
    for (auto _ : estado) {
        benchmark::DoNotOptimize(relatorios.Dias(QDate::currentDate(), 30));
    }
}
BENCHMARK(Dias)->Unit(benchmark::kMillisecond)->UseRealTime();

void Produtos(benchmark::State& estado) {
    RelatoriosPainel relatorios(conexao());
    const QDate hoje = QDate::currentDate();
    for (auto _ : estado) {
        benchmark::DoNotOptimize(
            relatorios.Produtos(hoje.addDays(1 - static_cast<int>(estado.range(0))), hoje));
    }
}
BENCHMARK(Produtos)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

void Fechamentos(benchmark::State& estado) {
    RelatoriosPainel relatorios(conexao());
    for (auto _ : estado) {
        benchmark::DoNotOptimize(relatorios.Fechamentos(QDate::currentDate()));
    }
}
BENCHMARK(Fechamentos)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
