// The register killed (SIGKILL) at random moments while it sells in contingency, delivers its
// journal and starts again, over and over; then a last delivery and the check: every sale whose
// receipt was printed is in the shop database exactly once with what was charged, no sale was
// delivered twice, and no sale waits blocked in the journal.
//   queda_processo DIR [KILLS]      (DIR: a folder of scripts/db; KILLS: 200 unless given)
// The register runs as a child process of this one (the same program, --caixa FOLDER); it sells
// with a connection that finds no server (every sale in contingency) and delivers its journal on a
// second connection that reaches the server, as the background delivery does.
#include "bench_comum.h"
#include "contingency/contingencia.h"
#include "contingency/entrega_contingencia.h"
#include "locais/diario_local.h"
#include "locais/retrato_local.h"
#include "pagamento_em_dinheiro.h"
#include "payment/fechamento_venda.h"
#include "payment/finalizacao_venda.h"
#include "payment/pagamento.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/query.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

constexpr int kProdutos = 50;
const SessaoOperador kSessao{"CAIXA", "7", "3", "1"};

void conecta(Conexao& c, const QString& pasta) {
    c.Server = "127.0.0.1";
    c.Port = LeArquivoBench(pasta + "/port").toInt();
    c.Password = LeArquivoBench(pasta + "/senha");
    c.Database = "queda";
    c.TempoLimiteConexaoSegundos = 5;
    c.Connect();
}

// A line written and on the disk before the call returns (what the printer printed).
void grava(const QString& arquivo, const QByteArray& linha, bool sincroniza) {
    const int fd = ::open(QFile::encodeName(arquivo).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | (sincroniza ? 0 : O_TRUNC), 0600);
    if (fd < 0) {
        return;
    }
    [[maybe_unused]] const ssize_t n = ::write(fd, linha.constData(), linha.size());
    if (sincroniza) {
        ::fsync(fd);
    }
    ::close(fd);
}

// The register: sells, now and then delivers, forever (until killed).
[[noreturn]] void caixa(const QString& pastaBanco, const QString& pasta) {
    const QString fase = pasta + "/fase", recibos = pasta + "/recibos.txt";
    grava(fase, "inicio", false);
    std::mt19937 sorte(static_cast<unsigned>(getpid()));
    SemDialogos dialogos;
    Conexao semServidor;  // nobody on port 1: every command of a sale meets the outage
    semServidor.Server = "127.0.0.1:1";
    semServidor.Database = "queda";
    Conexao servidor;  // the delivery's
    Caixa caixa(semServidor, dialogos);
    caixa.Sessao = kSessao;
    caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    Contingencia contingencia(pasta + "/retrato.sqlite", pasta + "/contingencia.sqlite");
    caixa.contingencia = &contingencia;
    caixa.MostraDescEspecial = [&] { PagaEmDinheiro(caixa, dialogos); };
    // The receipt: the provisional number and the total of the items it lists.
    caixa.ImprimirCupomNoFiscal = [&] {
        const Contingencia::VendaEncerrada& venda = contingencia.UltimaEncerrada();
        Dinheiro total;
        for (const ListaItens::Item& item : venda.itens) {
            total += Dinheiro::DeDouble(item.vlliq);
        }
        grava(recibos,
              venda.provisorio.toUtf8() + ';' + QByteArray::number(total.Unidades()) + '\n', true);
    };
    auto vende = [&](int codprod, int qt) {
        caixa.Tela.EditNum15 = QString::number(qt);
        caixa.Tela.Edit1 = QString::number(codprod);
        caixa.AchaProd();
    };
    try {
        caixa.RetomaVendaEmContingencia();
    } catch (const std::exception&) {
    }
    for (;;) {
        try {
            if (sorte() % 8 == 0) {
                grava(fase, "entrega", false);
                if (!servidor.Connected()) {
                    conecta(servidor, pastaBanco);
                }
                DiarioLocal diario(pasta + "/contingencia.sqlite");
                EntregaContingencia(servidor, diario, kSessao).EntregaPendentes();
                continue;
            }
            grava(fase, "venda", false);
            const int itens = 1 + static_cast<int>(sorte() % 4);
            for (int i = 0; i < itens; ++i) {
                vende(1 + static_cast<int>(sorte() % kProdutos), 1 + static_cast<int>(sorte() % 3));
            }
            if (sorte() % 5 == 0) {
                caixa.CancelarltimoItem1Click();
            }
            if (sorte() % 12 == 0) {
                caixa.CancelarCupom1Click();
            } else if (caixa.Estado.CupomAberto) {
                FechamentoVenda(caixa).EncerrarVenda1Click();
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "caixa: %s\n", e.what());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

QString le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication aplicacao(argc, argv);
    const QStringList args = aplicacao.arguments();
    if (args.size() >= 4 && args[1] == "--caixa") {
        caixa(args[2], args[3]);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "uso: queda_processo PASTA_DO_BANCO [MORTES]\n");
        return 2;
    }
    const QString pastaBanco = args[1];
    const int mortes = args.size() > 2 ? args[2].toInt() : 200;
    CriaBancoDeVendas(pastaBanco, "queda", kProdutos, "1 + seq mod 7 + 0.25", 1000000);
    Conexao conexao;
    conecta(conexao, pastaBanco);
    AtualizaEsquema(conexao);
    QTemporaryDir pasta;
    RetratoLocal(pasta.filePath("retrato.sqlite")).Atualiza(conexao, 1);

    // Killed at random moments: during start-up, selling (journal writes) and delivering.
    std::mt19937 sorte(20261213);
    QMap<QString, int> porFase;
    const auto inicio = std::chrono::steady_clock::now();
    for (int m = 0; m < mortes; ++m) {
        const pid_t filho = fork();
        if (filho == 0) {
            execl("/proc/self/exe", "queda_processo", "--caixa",
                  QFile::encodeName(pastaBanco).constData(),
                  QFile::encodeName(pasta.path()).constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + sorte() % 500));
        ::kill(filho, SIGKILL);
        int estado = 0;
        waitpid(filho, &estado, 0);
        const QString fase = le(pasta.filePath("fase")).trimmed();
        ++porFase[fase.isEmpty() ? QStringLiteral("partida") : fase];
        QFile::remove(pasta.filePath("fase"));
    }
    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();

    // The last delivery, as the register's next start would do it.
    DiarioLocal diario(pasta.filePath("contingencia.sqlite"));
    const EntregaContingencia::Resultado ultima =
        EntregaContingencia(conexao, diario, kSessao).EntregaPendentes();

    QStringList falhas;
    const QStringList recibos = le(pasta.filePath("recibos.txt")).split('\n', Qt::SkipEmptyParts);
    QSet<QString> vistos;
    for (const QString& linha : recibos) {
        const QString provisorio = linha.section(';', 0, 0);
        const qint64 cobrado = linha.section(';', 1, 1).toLongLong();
        if (vistos.contains(provisorio)) {
            falhas << "recibo repetido: " + provisorio;
        }
        vistos.insert(provisorio);
        Query q(conexao);
        q.SQL = QStringList{"select pedido.numped, pedido.vlliquido, pedido.Estatistica from",
                            " entregacontingencia join pedido on pedido.numped =",
                            " entregacontingencia.numped where provisorio = :p"};
        q.ParamByName("p", provisorio);
        q.Open();
        int linhas = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            ++linhas;
            const qint64 gravado =
                Dinheiro::DeDouble(q.FieldByName("vlliquido").AsFloat()).Unidades();
            if (gravado != cobrado || q.FieldByName("Estatistica").AsString() != "S") {
                falhas << QString("%1: cobrado %2, gravado %3 (%4)")
                              .arg(provisorio)
                              .arg(cobrado)
                              .arg(gravado)
                              .arg(q.FieldByName("Estatistica").AsString());
            }
        }
        if (linhas != 1) {
            falhas << QString("%1: %2 venda(s) no banco").arg(provisorio).arg(linhas);
        }
    }
    // Every sale in the database came with its key, and no two keys name one sale (a cancelled
    // sale keeps its key, its row gone).
    Query total(conexao);
    total.SQL = QStringList{
        "select (select count(*) from pedido) pedidos,",
        " (select count(*) from pedido where numped not in (select numped from",
        " entregacontingencia where numped is not null)) sem_chave,",
        " (select count(*) - count(distinct numped) from entregacontingencia) repetidas"};
    total.Open();
    const qint64 pedidos = total.FieldByName("pedidos").AsInteger();
    if (total.FieldByName("sem_chave").AsInteger() != 0 ||
        total.FieldByName("repetidas").AsInteger() != 0) {
        falhas << QString("vendas sem chave de entrega %1, números repetidos em chaves %2")
                      .arg(total.FieldByName("sem_chave").AsInteger())
                      .arg(total.FieldByName("repetidas").AsInteger());
    }
    const QList<DiarioLocal::Venda> pendentes = diario.Pendentes();
    for (const DiarioLocal::Venda& v : pendentes) {
        falhas << QString("%1 bloqueada: %2").arg(v.Provisorio(), v.erro);
    }
    std::printf("%d mortes em %.0f s (", mortes, segundos);
    for (auto it = porFase.cbegin(); it != porFase.cend(); ++it) {
        std::printf("%s%s %d", it == porFase.cbegin() ? "" : ", ", qUtf8Printable(it.key()),
                    it.value());
    }
    std::printf(
        ")\n%lld recibos impressos, %lld vendas no banco, %d entregues na última "
        "entrega, %lld pendentes, %lld falhas\n",
        static_cast<long long>(recibos.size()), static_cast<long long>(pedidos), ultima.entregues,
        static_cast<long long>(pendentes.size()), static_cast<long long>(falhas.size()));
    for (const QString& f : falhas.mid(0, 30)) {
        std::printf("  %s\n", qUtf8Printable(f));
    }
    return falhas.isEmpty() ? 0 : 1;
}
