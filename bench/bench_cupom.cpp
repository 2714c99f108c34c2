// Building and encoding a receipt of 100 items: buffer lines in the tag language, code page,
// line breaks, tag translation, for the ESC/POS model (the bytes are captured, not sent).
#include "posprinter/pos_printer.h"

#include <benchmark/benchmark.h>

namespace {

QStringList cupom(int itens) {
    QStringList linhas{"</zera>",
                       "</ce><e><n>MERCADINHO LUMIRA</n></e>",
                       "</ce>RUA DAS ACÁCIAS, 120 - CENTRO",
                       "</linha_dupla>",
                       "</ae><n>PEDIDO: 0042</n>",
                       "</linha_simples>"};
    for (int i = 1; i <= itens; ++i) {
        linhas << QString("%1 %2 FEIJÃO CARIOCA TIPO 1 1KG").arg(i, 3, 10, QChar('0')).arg(1000 + i)
               << QString("<ad>2 UN X 8,99 = 17,98</ad>");
    }
    linhas << "</linha_simples>"
           << "<n>TOTAL: 1.798,00</n>"
           << "</ce>OBRIGADO PELA PREFERÊNCIA"
           << "</corte_total>";
    return linhas;
}

void BM_CodificaCupom(benchmark::State& estado) {
    TPosPrinter p;
    p.SetModelo(TPosPrinterModelo::ppEscPosEpson);
    p.SetPorta("NULL");
    qsizetype bytes = 0;
    p.OnEnviarStringDevice = [&bytes](const QByteArray& b, bool& tratado) {
        bytes = b.size();
        tratado = true;
    };
    p.Ativar();
    const QStringList linhas = cupom(static_cast<int>(estado.range(0)));
    for (auto _ : estado) {
        for (const QString& l : linhas) {
            p.Buffer.Add(l);
        }
        p.Imprimir();
    }
    estado.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CodificaCupom)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
