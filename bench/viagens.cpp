// The sale window at the keyboard, as a cashier uses it: round trips per command on the
// register's own connection, counted in the server's general log (every client command that
// waits for a reply: all but "Close stmt", "Quit" and "Long Data"), and the time of each command
// over a delayed link.
//   viagens DIR [--comandos]            the counts (--comandos lists each command sent)
//   viagens DIR --tempos PORT SALES [--ca CA]
//                                       SALES sales of five scans and a cash F9 through
//                                       127.0.0.1:PORT (a lag-proxy), p50/p99 of each command and
//                                       of a connection; with --ca, over TLS checked by CA
// DIR: a folder of scripts/db (scripts/bench --viagens ...). Commands: the first scan, which
// opens the sale; a scan of a known product on the open sale; F7 (cancel the last item); F9 and
// a cash payment (payment window opened, paid, closed, the receipt printed to a file).
// On a shop's network each round trip costs 0.5-2 ms wired and 20 ms and more on Wi-Fi.
#include "bench_comum.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/query.h"
#include "windows/desc_especial.h"
#include "windows/pdv_lumira_p.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The register's commands between two marks of the general log, on its own connection.
class Contador {
public:
    Contador(const QString& pasta, qint64 conexao) : conexao_(conexao) {
        ConectaBench(admin_, "mysql", pasta);
        executa("set global log_output='TABLE'");
        executa("truncate table mysql.general_log");
        executa("set global general_log=1");
    }
    ~Contador() {
        try {
            executa("set global general_log=0");
        } catch (...) {
        }
    }
    int Conta(const std::function<void()>& comando, QStringList* textos = nullptr) {
        executa("truncate table mysql.general_log");
        comando();
        Query q(admin_);
        q.SQL = QStringList{
            "select command_type, argument from mysql.general_log", " where thread_id = :conexao",
            " and command_type not in ('Close stmt', 'Quit', 'Long Data')", " order by event_time"};
        q.ParamByName("conexao", conexao_);
        q.Open();
        int n = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            ++n;
            if (textos) {
                *textos << q.FieldByName("command_type").AsString() + ": " +
                               q.FieldByName("argument").AsString().simplified().left(110);
            }
        }
        return n;
    }

private:
    void executa(const QString& sql) {
        Query q(admin_);
        q.SQL = QStringList{sql};
        q.ExecSQL();
    }
    Conexao admin_;
    qint64 conexao_;
};

// The sale window with its receipts printed to a file of a folder of its own.
class Caixa {
public:
    explicit Caixa(Conexao& conexao) : janela_(conexao, dialogos_, nullptr, configuracao()) {
        janela_.caixa().Sessao = {"CAIXA", "1", "1", "1"};
        janela_.LerINI();
        janela_.caixa().qryParametros.SQL =
            QStringList{"select * from cadparametos where codfilial=1"};
        janela_.show();
        QApplication::setActiveWindow(&janela_);
    }
    void Le(const QByteArray& codigo) {
        QTest::keyClicks(janela_.Edit1, codigo);
        QTest::keyClick(janela_.Edit1, Qt::Key_Return);
    }
    void CancelaUltimo() { QTest::keyClick(janela_.Edit1, Qt::Key_F7); }
    // F9, then in the payment window: Enter down to the cash field, the total, F9 (the question
    // is answered yes).
    void PagaEmDinheiro() {
        QTimer::singleShot(0, [] {
            auto* p = qobject_cast<TfrmDescEspecial*>(QApplication::activeModalWidget());
            if (!p) {
                std::fprintf(stderr, "a janela de pagamento não abriu\n");
                std::exit(1);
            }
            QApplication::setActiveWindow(p);
            (void)QTest::qWaitForWindowActive(p);
            const QString total = p->edtSaldo->text();
            auto tecla = [p](int k) {
                QWidget* focado = p->focusWidget();
                QTest::keyClick(focado ? focado : p, Qt::Key(k));
            };
            for (int i = 0; i < 5; ++i) {
                tecla(Qt::Key_Return);
            }
            QTest::keyClicks(p->focusWidget(), total);
            tecla(Qt::Key_F9);
            if (p->isVisible()) {
                std::fprintf(stderr, "a venda não foi encerrada (%s)\n",
                             qUtf8Printable(p->focusWidget()->objectName()));
                std::exit(1);
            }
        });
        QTest::keyClick(janela_.Edit1, Qt::Key_F9);
        if (janela_.Estado().CupomAberto) {
            std::fprintf(stderr, "a venda ficou aberta\n");
            std::exit(1);
        }
    }

private:
    QString configuracao() {
        const QString ini = pasta_.filePath("pdv-lumira.ini");
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write(("[PosPrinter]\r\nPorta=FILE:" + pasta_.filePath("cupom.bin") + "\r\n").toUtf8());
        return ini;
    }
    QTemporaryDir pasta_;
    SemDialogos dialogos_;
    TfrmPdvLumiraP janela_;
};

// The barcode of product n of the benchmark's catalogue.
QByteArray ean(int n) {
    return "789" + QByteArray::number(n).rightJustified(10, '0');
}

qint64 idDaConexao(Conexao& conexao) {
    Query id(conexao);
    id.SQL = QStringList{"select connection_id() id"};
    id.Open();
    return id.FieldByName("id").AsInteger();
}

int contagens(Conexao& conexao, const QString& pasta, bool mostraComandos) {
    Contador contador(pasta, idDaConexao(conexao));
    Caixa caixa(conexao);
    struct Linha {
        const char* comando;
        std::function<void()> executa;
    };
    const Linha linhas[] = {
        {"primeira leitura (abre a venda)", [&] { caixa.Le(ean(7)); }},
        {"leitura de produto com a venda aberta", [&] { caixa.Le(ean(8)); }},
        {"outra leitura", [&] { caixa.Le(ean(9)); }},
        {"cancelar o último item (F7)", [&] { caixa.CancelaUltimo(); }},
        {"F9 em dinheiro (janela, pagamento, fechamento, cupom)", [&] { caixa.PagaEmDinheiro(); }},
    };
    std::printf("%-55s %s\n", "comando", "viagens");
    for (const Linha& l : linhas) {
        QStringList textos;
        const int n = contador.Conta(l.executa, mostraComandos ? &textos : nullptr);
        std::printf("%-55s %d\n", l.comando, n);
        for (const QString& t : textos) {
            std::printf("    %s\n", qUtf8Printable(t));
        }
    }
    return 0;
}

void mostraTempos(const char* comando, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto percentil = [&](double p) {
        return ms.at(std::min(ms.size() - 1, static_cast<size_t>(p * ms.size())));
    };
    std::printf("%-40s %6zu %9.1f %9.1f\n", comando, ms.size(), percentil(0.5), percentil(0.99));
}

int tempos(Conexao& conexao, int porta, int vendas, const QString& ca) {
    conexao.Disconnect();
    conexao.Server = QStringLiteral("127.0.0.1");
    conexao.Socket.clear();
    conexao.Port = porta;
    conexao.CA = ca;
    std::vector<double> conexoes, primeira, leitura, fechamento;
    QElapsedTimer relogio;
    auto mede = [&](std::vector<double>& onde, const std::function<void()>& comando) {
        relogio.start();
        comando();
        onde.push_back(relogio.nsecsElapsed() / 1e6);
    };
    for (int i = 0; i < 20; ++i) {
        conexao.Disconnect();
        mede(conexoes, [&] { conexao.Connect(); });
    }
    Caixa caixa(conexao);
    for (int v = 0; v < vendas; ++v) {
        mede(primeira, [&] { caixa.Le(ean(1 + v % 200)); });
        for (int i = 1; i < 5; ++i) {
            mede(leitura, [&] { caixa.Le(ean(1 + (v * 5 + i) % 200)); });
        }
        mede(fechamento, [&] { caixa.PagaEmDinheiro(); });
    }
    std::printf("%-40s %6s %9s %9s\n", ca.isEmpty() ? "comando (ms)" : "comando (ms), com TLS",
                "vezes", "p50", "p99");
    mostraTempos("conexão (com a sessão preparada)", conexoes);
    mostraTempos("primeira leitura (abre a venda)", primeira);
    mostraTempos("leitura com a venda aberta", leitura);
    mostraTempos("F9 em dinheiro (com o cupom)", fechamento);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    const QStringList args = aplicacao.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "uso: viagens PASTA_DO_BANCO [--comandos | --tempos PORTA VENDAS]\n");
        return 2;
    }
    const QString pasta = args.at(0);
    CriaBancoDeVendas(pasta, "viagens", 200, "1 + seq mod 50", 1000000);
    Conexao conexao;
    ConectaBench(conexao, "viagens", pasta);
    AtualizaEsquema(conexao);
    if (args.value(1) == "--tempos") {
        const qsizetype ca = args.indexOf(QStringLiteral("--ca"));
        return tempos(conexao, args.value(2).toInt(), std::max(1, args.value(3).toInt()),
                      ca > 0 ? args.value(ca + 1) : QString());
    }
    return contagens(conexao, pasta, args.value(1) == "--comandos");
}
