// Eight registers on one database (or spread over the nodes of a cluster): each rings up and
// closes sales of 1 to 30 items over the same 200 products, with cancelled items and sales along
// the way; at the end the database is checked against what every register did.
//   carga_caixas DIR[,DIR...] [REGISTERS] [SALES] [PRODUCTS]
// DIR is a folder of scripts/db or a node folder of scripts/cluster (port, senha, cliente.cnf).
#include "bench_comum.h"
#include "data/atualizacao_esquema.h"
#include "data/query.h"
#include "sale/caixa.h"
#include "sale/fechamento_venda.h"
#include "sale/finalizacao_venda.h"
#include "sale/pagamento.h"
#include "verificacao_carga.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

namespace {

constexpr double kEstoqueInicial = 1000000;

struct Resultado {
    VendasDeUmCaixa vendas;
    std::vector<double> tempos;  // ms per scan
    int itens = 0;
    QStringList erros;
};

void conecta(Conexao& c, const QString& pasta, const QString& banco) {
    c.Server = "127.0.0.1";
    c.Port = LeArquivoBench(pasta + "/port").toInt();
    c.Password = LeArquivoBench(pasta + "/senha");
    c.Database = banco;
    c.TempoLimiteConexaoSegundos = 30;
    c.Connect();
}

void preparaBanco(const QString& pasta, int produtos) {
    QProcess sql;
    sql.setProgram("mariadb");
    sql.setArguments({"--defaults-file=" + pasta + "/cliente.cnf"});
    sql.start();
    sql.waitForStarted();
    QFile esquema(QStringLiteral(PDV_SOURCE_DIR) + "/db/schema.sql");
    esquema.open(QIODevice::ReadOnly);
    sql.write(
        "drop database if exists carga;\ncreate database carga character set utf8mb4;\n"
        "use carga;\n" +
        esquema.readAll());
    sql.write(QString("insert into cadparametos (codfilial, CodCliConsumidor, CodProdNFe) values "
                      "(1, 1, 'N');\ninsert into cadparametros (versao) values ('1');\n"
                      "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
                      "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D');\n"
                      "insert into cadprod (codprod, descricao, und, punit, qtestoque, quota) "
                      "select seq, concat('PRODUTO ', seq), 'UN', 1 + seq mod 50, %1, %1 from "
                      "seq_1_to_%2;\n")
                  .arg(kEstoqueInicial)
                  .arg(produtos)
                  .toUtf8());
    sql.closeWriteChannel();
    sql.waitForFinished(120000);
    if (sql.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", sql.readAllStandardError().constData());
        std::exit(1);
    }
}

// Dialogs of a cashier who answers Yes and names an existing line when asked.
struct Caixinha : SemDialogos {
    std::function<QString()> linha;
    std::optional<QString> Entrada(const QString&, const QString&, const QString&) override {
        return linha ? std::optional<QString>(linha()) : std::nullopt;
    }
};

void registro(int n, const QString& pasta, int vendas, int produtos, Resultado& r) {
    Conexao conexao;
    try {
        conecta(conexao, pasta, "carga");
    } catch (const std::exception& e) {
        r.erros << QString::fromUtf8(e.what());
        return;
    }
    std::mt19937 sorte(1234 + n);
    Caixinha dialogos;
    Caixa caixa(conexao, dialogos);
    caixa.Sessao = {"CAIXA" + QString::number(n), QString::number(n), QString::number(n), "1"};
    caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    dialogos.linha = [&] {
        const int total = static_cast<int>(caixa.Itens.Itens().size());
        return QString::number(total > 0 ? 1 + static_cast<int>(sorte() % total) : 1);
    };
    caixa.MostraDescEspecial = [&] {
        Pagamento pagamento(dialogos);
        FinalizacaoVenda finalizacao(caixa, pagamento);
        pagamento.DefineValorPedido(Dinheiro::DeTexto(caixa.Tela.lblTotal));
        pagamento.Tela.edtDinheiro = pagamento.Tela.edtVlLiq;
        pagamento.Alterado(Pagamento::Campo::Dinheiro);
        finalizacao.btnFinalizarClick({});
    };
    // A cashier tries a refused command again, as at the till.
    auto tenta = [&](const std::function<void()>& comando) {
        for (int i = 0; i < 5; ++i) {
            try {
                comando();
                return true;
            } catch (const std::exception& e) {
                if (i == 4) {
                    r.erros << QString::fromUtf8(e.what());
                }
            }
        }
        return false;
    };
    for (int v = 0; v < vendas; ++v) {
        const int itens = 1 + static_cast<int>(sorte() % 30);
        for (int i = 0; i < itens; ++i) {
            caixa.Tela.EditNum15 = QString::number(1 + sorte() % 3);
            caixa.Tela.Edit1 = QString::number(1 + sorte() % produtos);
            const auto inicio = std::chrono::steady_clock::now();
            tenta([&] { caixa.AchaProd(); });
            r.tempos.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
                    .count());
            ++r.itens;
            const unsigned dado = sorte() % 100;
            if (dado < 8) {
                tenta([&] { caixa.CancelarltimoItem1Click(); });
            } else if (dado < 12) {
                tenta([&] { caixa.CancelaItem1Click(); });
            }
        }
        const qint64 numped = caixa.Estado.NumPedAtual.toLongLong();
        if (sorte() % 100 < 5) {
            if (tenta([&] { caixa.CancelarCupom1Click(); })) {
                r.vendas.canceladas << numped;
            }
            continue;
        }
        QMap<qint64, double> vendido;
        for (const auto& item : caixa.Itens.Itens()) {
            vendido[item.codprod] += item.qt.toDouble();
        }
        for (int t = 0; t < 5 && caixa.Estado.CupomAberto; ++t) {
            try {
                FechamentoVenda(caixa).EncerrarVenda1Click();
            } catch (const std::exception& e) {
                if (t == 4) {
                    r.erros << QString::fromUtf8(e.what());
                }
            }
        }
        if (!caixa.Estado.CupomAberto) {
            r.vendas.encerradas.insert(numped, vendido);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    const QStringList args = aplicacao.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "uso: carga_caixas DIR[,DIR...] [CAIXAS] [VENDAS] [PRODUTOS]\n");
        return 2;
    }
    const QStringList pastas = args[1].split(',');
    const int caixas = args.value(2, "8").toInt();
    const int vendas = args.value(3, "500").toInt();
    const int produtos = args.value(4, "200").toInt();
    preparaBanco(pastas.first(), produtos);
    {
        Conexao c;
        conecta(c, pastas.first(), "carga");
        AtualizaEsquema(c);
    }
    std::vector<Resultado> resultados(static_cast<size_t>(caixas));
    std::vector<std::thread> linhas;
    const auto inicio = std::chrono::steady_clock::now();
    for (int i = 0; i < caixas; ++i) {
        linhas.emplace_back(registro, i + 1, pastas[i % pastas.size()], vendas, produtos,
                            std::ref(resultados[static_cast<size_t>(i)]));
    }
    for (auto& l : linhas) {
        l.join();
    }
    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    std::vector<double> tempos;
    int itens = 0;
    for (const Resultado& r : resultados) {
        tempos.insert(tempos.end(), r.tempos.begin(), r.tempos.end());
        itens += r.itens;
        for (const QString& e : r.erros) {
            std::printf("erro: %s\n", qUtf8Printable(e));
        }
    }
    std::sort(tempos.begin(), tempos.end());
    std::printf(
        "%d caixas em %lld nó(s): %d itens em %.1f s = %.0f itens/s; leitura p50 %.2f ms, "
        "p99 %.2f ms\n",
        caixas, static_cast<long long>(pastas.size()), itens, segundos, itens / segundos,
        tempos.empty() ? 0 : tempos[tempos.size() / 2],
        tempos.empty() ? 0 : tempos[tempos.size() * 99 / 100]);
    Conexao c;
    conecta(c, pastas.first(), "carga");
    std::vector<VendasDeUmCaixa> relatos;
    for (const Resultado& r : resultados) {
        relatos.push_back(r.vendas);
    }
    const VerificacaoCarga v = VerificaCarga(c, relatos, kEstoqueInicial);
    for (const QString& f : v.falhas) {
        std::printf("FALHA %s\n", qUtf8Printable(f));
    }
    std::printf(
        "invariantes: %d vendas encerradas, %lld números distintos, deriva de estoque em "
        "%lld de %d produtos, %lld falhas\n",
        v.vendas, static_cast<long long>(v.numeros), static_cast<long long>(v.derivaEstoque),
        produtos, static_cast<long long>(v.falhas.size()));
    return v.falhas.isEmpty() ? 0 : 1;
}
