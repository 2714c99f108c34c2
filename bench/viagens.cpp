// Round trips per command on the register's own connection, counted in the server's general log
// (every client command that waits for a reply: all but "Close stmt", "Quit" and "Long Data"):
// the first scan, which opens the sale; a scan of a known product on an open sale; cancelling the
// last item; the F9 finishing of a cash sale (payment window opened, paid, closed).
//   viagens DIR     (DIR: a folder of scripts/db; scripts/bench --viagens)
// On a shop's network each round trip costs 0.5-2 ms wired and 20 ms and more on Wi-Fi.
#include "bench_comum.h"
#include "data/atualizacao_esquema.h"
#include "data/query.h"
#include "pagamento_em_dinheiro.h"
#include "sale/caixa.h"
#include "sale/fechamento_venda.h"
#include "sale/finalizacao_venda.h"
#include "sale/pagamento.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>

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
                               q.FieldByName("argument").AsString().simplified().left(90);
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

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication aplicacao(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: viagens PASTA_DO_BANCO [--comandos]\n");
        return 2;
    }
    const QString pasta = QString::fromLocal8Bit(argv[1]);
    const bool mostraComandos = argc > 2 && qstrcmp(argv[2], "--comandos") == 0;
    CriaBancoDeVendas(pasta, "viagens", 200, "1 + seq mod 50", 1000000);

    Conexao conexao;
    ConectaBench(conexao, "viagens", pasta);
    AtualizaEsquema(conexao);
    Query id(conexao);
    id.SQL = QStringList{"select connection_id() id"};
    id.Open();
    Contador contador(pasta, id.FieldByName("id").AsInteger());

    SemDialogos dialogos;
    Caixa caixa(conexao, dialogos);
    caixa.Sessao = {"CAIXA", "1", "1", "1"};
    caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    caixa.MostraDescEspecial = [&] { PagaEmDinheiro(caixa, dialogos); };
    auto vende = [&](const char* codigo) {
        caixa.Tela.EditNum15 = "1";
        caixa.Tela.Edit1 = codigo;
        caixa.AchaProd();
    };
    struct Linha {
        const char* comando;
        std::function<void()> executa;
    };
    const Linha linhas[] = {
        {"primeira leitura (abre a venda)", [&] { vende("7"); }},
        {"leitura de produto com a venda aberta", [&] { vende("8"); }},
        {"outra leitura", [&] { vende("9"); }},
        {"cancelar o último item (F7)", [&] { caixa.CancelarltimoItem1Click(); }},
        {"F9 em dinheiro (janela, pagamento, fechamento)",
         [&] { FechamentoVenda(caixa).EncerrarVenda1Click(); }},
    };
    std::printf("%-50s %s\n", "comando", "viagens");
    for (const Linha& l : linhas) {
        QStringList textos;
        const int n = contador.Conta(l.executa, mostraComandos ? &textos : nullptr);
        std::printf("%-50s %d\n", l.comando, n);
        for (const QString& t : textos) {
            std::printf("    %s\n", qUtf8Printable(t));
        }
    }
    return 0;
}
