// Eight registers on one database (or spread over the nodes of a cluster): each rings up and
// closes sales of 1 to 30 items over the same 200 products, with cancelled items and sales along
// the way; at the end the database is checked against what every register did.
//   carga_caixas DIR[,DIR...] [REGISTERS] [SALES] [PRODUCTS] [--falhas SECONDS] [--contingencia]
// DIR is a folder of scripts/db or a node folder of scripts/cluster (port, senha, cliente.cnf).
// With --falhas the registers sell for SECONDS while a controller injects faults at random
// moments (falhas_carga.h); the registers then close their open sales and the check runs. With
// --contingencia the registers sell through the faults from their local copy and deliver their
// journals when the server answers; the check runs once everything is delivered.
#include "bench_comum.h"
#include "contingency/contingencia.h"
#include "contingency/entrega_contingencia.h"
#include "falhas_carga.h"
#include "locais/diario_local.h"
#include "locais/retrato_local.h"
#include "pagamento_em_dinheiro.h"
#include "payment/fechamento_venda.h"
#include "payment/finalizacao_venda.h"
#include "payment/pagamento.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/query.h"
#include "verificacao_carga.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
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
    QMap<QString, int> mensagens;  // what the cashier read when a command failed
    double maiorBloqueio = 0;      // ms, the longest any single command held the register
    int refeitas = 0;              // closings the cashier had to try again later
    int emContingencia = 0;        // sales finished in contingency
    int entregues = 0;             // journal sales found delivered after the run
    QMap<QString, int> entregasInterrompidas;  // why a delivery round stopped
};

// How the registers reach the data: over TCP to one server (or a cluster node, the other nodes
// named as the next servers), or, under faults, a single server through its socket (whose path
// survives a restart, the port does not).
struct Acesso {
    QStringList pastas;
    bool falhas = false;
    bool contingencia = false;  // the registers sell through the faults from their local copy
};
std::atomic<bool> parar{false};

void conecta(Conexao& c, const Acesso& acesso, int indice, const QString& banco) {
    const QString pasta = acesso.pastas[indice % acesso.pastas.size()];
    c.Password = LeArquivoBench(pasta + "/senha");
    c.Database = banco;
    if (acesso.falhas && acesso.pastas.size() == 1) {
        c.Server = "localhost";
        c.Socket = pasta + "/mysqld.sock";
        c.TempoLimiteConexaoSegundos = 5;
    } else {
        c.Server = "127.0.0.1";
        c.Port = LeArquivoBench(pasta + "/port").toInt();
        c.TempoLimiteConexaoSegundos = acesso.falhas ? 5 : 30;
        for (qsizetype i = 0; i < acesso.pastas.size() && acesso.pastas.size() > 1; ++i) {
            const QString outra = acesso.pastas[(indice + i) % acesso.pastas.size()];
            c.Servidores << "127.0.0.1:" + LeArquivoBench(outra + "/port");
        }
        if (!c.Servidores.isEmpty()) {
            c.Server = c.Servidores.first();
        }
    }
    c.Connect();
}

// Dialogs of a cashier who answers Yes and names an existing line when asked.
struct Caixinha : SemDialogos {
    std::function<QString()> linha;
    std::optional<QString> Entrada(const QString&, const QString&, const QString&) override {
        return linha ? std::optional<QString>(linha()) : std::nullopt;
    }
};

void registro(int n, const Acesso& acesso, int vendas, int produtos, Resultado& r) {
    Conexao conexao;
    try {
        conecta(conexao, acesso, n - 1, "carga");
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
    // Contingency: a local copy and a journal of the register's own; the sales it finished
    // there are checked once delivered, under the numbers the delivery gave them.
    QTemporaryDir pasta;
    const QString diario = pasta.filePath("contingencia.sqlite");
    std::unique_ptr<Contingencia> contingencia;
    if (acesso.contingencia) {
        const QString retrato = pasta.filePath("retrato.sqlite");
        RetratoLocal(retrato).Atualiza(conexao, 1);
        contingencia = std::make_unique<Contingencia>(retrato, diario);
        caixa.contingencia = contingencia.get();
    }
    QMap<qint64, QMap<qint64, double>> encerradasNoDiario;
    // Delivers what the journal holds (as the register's background delivery does between
    // sales); true when nothing waits any more.
    auto entrega = [&]() -> bool {
        if (!contingencia || !QFileInfo::exists(diario)) {
            return true;
        }
        try {
            DiarioLocal d(diario);
            EntregaContingencia(conexao, d, caixa.Sessao).EntregaPendentes();
            caixa.ServidorDeVolta();
            return d.Pendentes().isEmpty();
        } catch (const std::exception& e) {
            ++r.entregasInterrompidas[QString::fromUtf8(e.what()).left(90)];
            return false;
        }
    };
    // The items the payment window was opened on: what the customer pays for.
    auto listaDoCaixa = [&] {
        QMap<qint64, double> vendido;
        for (const auto& item : caixa.Itens.Itens()) {
            vendido[item.codprod] += item.qt.toDouble();
        }
        return vendido;
    };
    QMap<qint64, double> listaPaga;
    caixa.MostraDescEspecial = [&] {
        listaPaga = listaDoCaixa();
        PagaEmDinheiro(caixa, dialogos);
    };
    // A cashier tries a refused command again, as at the till (under faults, after reading the
    // message for a moment, and for as long as it takes once the faults have ended).
    auto mede = [&](const std::function<void()>& comando) {
        const auto inicio = std::chrono::steady_clock::now();
        struct Fim {
            std::chrono::steady_clock::time_point inicio;
            Resultado& r;
            ~Fim() {
                r.maiorBloqueio =
                    std::max(r.maiorBloqueio, std::chrono::duration<double, std::milli>(
                                                  std::chrono::steady_clock::now() - inicio)
                                                  .count());
            }
        } fim{inicio, r};
        comando();
    };
    auto tenta = [&](const char* nome, const std::function<void()>& comando) {
        for (int i = 0;; ++i) {
            const qint64 venda = caixa.Estado.NumPedAtual.toLongLong();
            const auto inicio = std::chrono::steady_clock::now();
            try {
                mede(comando);
                return true;
            } catch (const std::exception& e) {
                const QString texto = QString::fromUtf8(e.what());
                ++r.mensagens[texto];
                r.vendas.ocorrencias[venda]
                    << QString("%1 após %2 ms: %3")
                           .arg(nome)
                           .arg(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - inicio)
                                    .count())
                           .arg(texto.left(60));
                const bool insiste = acesso.falhas && parar && i < 200;
                if (i >= 4 && !insiste) {
                    r.erros << texto;
                    return false;
                }
                if (acesso.falhas) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                }
            }
        }
    };
    for (int v = 0; acesso.falhas ? !parar : v < vendas; ++v) {
        const int itens = 1 + static_cast<int>(sorte() % 30);
        for (int i = 0; i < itens; ++i) {
            caixa.Tela.EditNum15 = QString::number(1 + sorte() % 3);
            caixa.Tela.Edit1 = QString::number(1 + sorte() % produtos);
            const auto inicio = std::chrono::steady_clock::now();
            tenta("item", [&] { caixa.AchaProd(); });
            r.tempos.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
                    .count());
            ++r.itens;
            const unsigned dado = sorte() % 100;
            if (dado < 8) {
                tenta("cancela último", [&] { caixa.CancelarltimoItem1Click(); });
            } else if (dado < 12) {
                tenta("cancela item", [&] { caixa.CancelaItem1Click(); });
            }
        }
        const qint64 numped = caixa.Estado.NumPedAtual.toLongLong();
        if (sorte() % 100 < 5) {
            if (tenta("cancela venda", [&] { caixa.CancelarCupom1Click(); })) {
                r.vendas.canceladas << numped;
            }
            continue;
        }
        const auto fecha = [&] {
            for (int t = 0; t < 5 && caixa.Estado.CupomAberto; ++t) {
                tenta("encerra", [&] { FechamentoVenda(caixa).EncerrarVenda1Click(); });
            }
        };
        fecha();
        if (caixa.Estado.CupomAberto && acesso.falhas) {
            ++r.refeitas;  // the sale stays open: the cashier closes it with the next one
        }
        if (!caixa.Estado.CupomAberto && caixa.EmContingencia()) {
            encerradasNoDiario.insert(contingencia->UltimaEncerrada().local, listaPaga);
            ++r.emContingencia;
            entrega();
        } else if (!caixa.Estado.CupomAberto && numped != 0) {
            // (a sale none of whose items landed never opened: there is nothing to check)
            r.vendas.encerradas.insert(numped, listaPaga);
        }
    }
    // The faults are over: the sale still open is closed.
    tenta("confere", [&] { caixa.ConfereItens(); });
    if (caixa.Estado.CupomAberto && !caixa.Itens.Itens().empty()) {
        const qint64 numped = caixa.Estado.NumPedAtual.toLongLong();
        for (int t = 0; t < 50 && caixa.Estado.CupomAberto; ++t) {
            tenta("encerra", [&] { FechamentoVenda(caixa).EncerrarVenda1Click(); });
        }
        if (!caixa.Estado.CupomAberto && caixa.EmContingencia()) {
            encerradasNoDiario.insert(contingencia->UltimaEncerrada().local, listaPaga);
            ++r.emContingencia;
        } else if (!caixa.Estado.CupomAberto) {
            r.vendas.encerradas.insert(numped, listaPaga);
        }
    }
    // Everything the journal holds delivered, then checked under its real numbers.
    for (int t = 0; t < 120 && !entrega(); ++t) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (contingencia && !encerradasNoDiario.isEmpty()) {
        DiarioLocal d(diario);
        for (auto v = encerradasNoDiario.cbegin(); v != encerradasNoDiario.cend(); ++v) {
            const auto venda = d.Le(v.key());
            if (venda && venda->situacao == DiarioLocal::Situacao::Entregue) {
                r.vendas.encerradas.insert(venda->numped, v.value());
                ++r.entregues;
            } else {
                r.erros << QString("venda C%1 do caixa %2 não entregue: %3")
                               .arg(v.key())
                               .arg(n)
                               .arg(venda ? venda->erro : QString());
            }
        }
    }
    caixa.contingencia = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures reach the log line by line
    const QStringList args = aplicacao.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "uso: carga_caixas DIR[,DIR...] [CAIXAS] [VENDAS] [PRODUTOS]\n");
        return 2;
    }
    QStringList posicionais;
    int segundosDeFalhas = 0;
    bool contingencia = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "--falhas" && i + 1 < args.size()) {
            segundosDeFalhas = args[++i].toInt();
        } else if (args[i] == "--contingencia") {
            contingencia = true;
        } else {
            posicionais << args[i];
        }
    }
    const Acesso acesso{posicionais[0].split(','), segundosDeFalhas > 0, contingencia};
    const QStringList& pastas = acesso.pastas;
    const int caixas = posicionais.value(1, "8").toInt();
    const int vendas = posicionais.value(2, "500").toInt();
    const int produtos = posicionais.value(3, "200").toInt();
    CriaBancoDeVendas(pastas.first(), "carga", produtos, "1 + seq mod 50", kEstoqueInicial);
    {
        Conexao c;
        conecta(c, acesso, 0, "carga");
        AtualizaEsquema(c);
    }
    std::vector<Resultado> resultados(static_cast<size_t>(caixas));
    std::vector<std::thread> linhas;
    const auto inicio = std::chrono::steady_clock::now();
    for (int i = 0; i < caixas; ++i) {
        linhas.emplace_back(registro, i + 1, std::cref(acesso), vendas, produtos,
                            std::ref(resultados[static_cast<size_t>(i)]));
    }
    ContagemDeFalhas falhas;
    if (acesso.falhas) {
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the registers are connected
        falhas = InjetaFalhas(pastas, segundosDeFalhas);
        parar = true;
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
    if (acesso.falhas) {
        RelataFalhas(falhas);
        QMap<QString, int> mensagens;
        double maior = 0;
        int refeitas = 0, encerradas = 0, emContingencia = 0, entregues = 0;
        for (const Resultado& r : resultados) {
            emContingencia += r.emContingencia;
            entregues += r.entregues;
            for (auto m = r.mensagens.cbegin(); m != r.mensagens.cend(); ++m) {
                mensagens[m.key()] += m.value();
            }
            maior = std::max(maior, r.maiorBloqueio);
            refeitas += r.refeitas;
            encerradas += static_cast<int>(r.vendas.encerradas.size());
        }
        std::printf(
            "vendas encerradas %d, itens lançados %d, fechamentos adiados %d, maior "
            "bloqueio de um comando %.0f ms\n",
            encerradas, itens, refeitas, maior);
        if (acesso.contingencia) {
            std::printf("vendas encerradas em contingência %d, entregues %d\n", emContingencia,
                        entregues);
            QMap<QString, int> interrompidas;
            for (const Resultado& r : resultados) {
                for (auto i = r.entregasInterrompidas.cbegin(); i != r.entregasInterrompidas.cend();
                     ++i) {
                    interrompidas[i.key()] += i.value();
                }
            }
            for (auto i = interrompidas.cbegin(); i != interrompidas.cend(); ++i) {
                std::printf("  entrega interrompida %5d x %s\n", i.value(),
                            qUtf8Printable(i.key()));
            }
        }
        for (auto m = mensagens.cbegin(); m != mensagens.cend(); ++m) {
            std::printf("  %5d x %s\n", m.value(), qUtf8Printable(m.key()));
        }
    }
    // The check waits for a server (a node may still be rejoining the cluster).
    Conexao c;
    for (int tentativa = 0;; ++tentativa) {
        try {
            conecta(c, acesso, 0, "carga");
            Query pronto(c);
            pronto.SQL = QStringList{"select count(*) from pedido"};
            pronto.Open();
            break;
        } catch (const std::exception& e) {
            if (tentativa >= 120) {
                std::fprintf(stderr, "sem servidor para a verificação: %s\n", e.what());
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    std::vector<VendasDeUmCaixa> relatos;
    for (const Resultado& r : resultados) {
        relatos.push_back(r.vendas);
    }
    // The check reads the whole load: it waits as long as it needs to, and a connection the
    // cluster cut meanwhile is opened again.
    c.TempoLimiteConexaoSegundos = 120;
    VerificacaoCarga v;
    for (int tentativa = 0;; ++tentativa) {
        try {
            c.Connect();
            v = VerificaCarga(c, relatos, kEstoqueInicial);
            break;
        } catch (const std::exception& e) {
            if (tentativa >= 10) {
                std::fprintf(stderr, "verificação interrompida: %s\n", e.what());
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::seconds(3));
        }
    }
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
