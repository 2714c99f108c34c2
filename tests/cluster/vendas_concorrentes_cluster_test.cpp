// Three registers on the three nodes of a cluster selling the same products at once, each sale a
// few scans and a cash F9, while their connections are cut: the nodes roll each other's
// transactions back, at any point of a batch, and refuse them at COMMIT. Whatever the cashiers
// were told, the books close: a final sale has one tender row and receivables equal to its net,
// every receipt printed is a final sale, and the stock falls by the items of the sales, once
// each. The rollback that lets a statement escape its transaction lands in a window of
// microseconds: the test runs many rounds (PDV_TEST_RODADAS_CLUSTER, 40 by default), each on a
// fresh database and fresh connections.
#include "no_do_cluster.h"
#include "payment/fechamento_venda.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/paga_na_janela.h"

#include <gtest/gtest.h>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

class VendasConcorrentesNoCluster : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        NoDoCluster::PreparaLoja(
            banco,
            " (1, 'ARROZ', 'UN', 50, 30, '7891234567895', 100000, 100000, 'N', 'N'),\n"
            " (2, 'FEIJAO', 'UN', 7, 3, '7891234567888', 100000, 100000, 'N', 'N')");
        for (int n = 2; n <= 3; ++n) {
            auto c = std::make_unique<Conexao>();
            NoDoCluster::No(n).Configura(*c, banco.Nome());
            c->Connect();
            outras.push_back(std::move(c));
        }
    }
    QString v(const QString& sql) { return banco.Valor(sql); }
    bool Rodada();
    QMutex trava;
    QStringList impressos;  // every receipt printed, of every round

    BancoTeste banco{NoDoCluster::No(1)};
    std::vector<std::unique_ptr<Conexao>> outras;
};

bool VendasConcorrentesNoCluster::Rodada() {
    std::vector<Conexao*> conexoes{&banco.conexao(), outras[0].get(), outras[1].get()};
    std::atomic<int> recusas{0};
    auto vende = [&](int n) {
        DialogosRoteirizados dialogos;
        Caixa caixa{*conexoes[n], dialogos};
        caixa.Sessao = {"CAIXA", "7", QString::number(n + 1), "1"};
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa.MostraDescEspecial = [&] { PagaEmDinheiroNaJanela(caixa, dialogos); };
        caixa.ImprimirCupomNoFiscal = [&] {
            const QMutexLocker l(&trava);
            impressos << caixa.Estado.NumPedAtual;
        };
        for (int venda = 0; venda < 40; ++venda) {
            for (const char* codigo : {"7891234567895", "7891234567888", "7891234567895"}) {
                caixa.Tela.EditNum15 = "1";
                caixa.Tela.Edit1 = codigo;
                try {
                    caixa.AchaProd();
                } catch (const std::exception&) {
                    ++recusas;
                }
            }
            for (int vez = 0; vez < 5 && caixa.Estado.CupomAberto; ++vez) {
                dialogos.RespondeSim();
                try {
                    FechamentoVenda(caixa).EncerrarVenda1Click();
                } catch (const std::exception&) {
                    ++recusas;
                }
            }
        }
    };
    // Connections cut under the registers, on every node, as the shop's network does.
    std::atomic<bool> parar{false};
    std::atomic<int> cortes{0};
    std::thread cortador([&] {
        std::vector<std::unique_ptr<Conexao>> monitores;
        for (int n = 1; n <= 3; ++n) {
            auto c = std::make_unique<Conexao>();
            NoDoCluster::No(n).Configura(*c, banco.Nome());
            c->Connect();
            monitores.push_back(std::move(c));
        }
        for (int i = 0; !parar; ++i) {
            QThread::msleep(30 + (i * 37) % 90);
            Conexao& m = *monitores[i % 3];
            try {
                Query q(m);
                q.SQL = QStringList{"select id from information_schema.processlist where db='" +
                                    banco.Nome() +
                                    "' and id <> connection_id() and command <> "
                                    "'Sleep' limit 1"};
                q.Open();
                if (!q.IsEmpty()) {
                    m.ExecutaTexto("kill connection " + q.FieldByName("id").AsString());
                    ++cortes;
                }
            } catch (const std::exception&) {
            }
        }
    });
    std::thread t2([&] { vende(1); });
    std::thread t3([&] { vende(2); });
    vende(0);
    t2.join();
    t3.join();
    parar = true;
    cortador.join();
    qInfo("cortes %d", cortes.load());
    qInfo("recusas %d; recibos %lld", recusas.load(), static_cast<long long>(impressos.size()));
    // The same books on every node.
    for (int n = 1; n <= 3; ++n) {
        Conexao c;
        NoDoCluster::No(n).Configura(c, banco.Nome());
        c.Connect();
        Query q(c);
        q.SQL = QStringList{
            "select group_concat(concat(codprod, ':', cast(qtestoque as signed), '/', (select "
            "coalesce(sum(qt),0) from pedidoitens i where i.codprod=c.codprod))) e,",
            " (select count(*) from pedidoitens) itens, (select count(*) from comandofeito) chaves",
            " from cadprod c"};
        q.Open();
        qInfo("no %d: estoque/vendidos %s, itens %s, chaves %s", n,
              qUtf8Printable(q.FieldByName("e").AsString()),
              qUtf8Printable(q.FieldByName("itens").AsString()),
              qUtf8Printable(q.FieldByName("chaves").AsString()));
    }
    QStringList unicos = impressos;
    unicos.removeDuplicates();
    EXPECT_EQ(impressos.size(), unicos.size()) << "a receipt printed twice";
    EXPECT_EQ(v("select count(*) from pedido where Estatistica='S'"),
              QString::number(impressos.size()))
        << "receipts printed against final sales";
    // A sale whose every scan was refused (the cluster stalled) and that the cashier finished
    // anyway is final with nothing to pay: no tender row.
    const QString formasErradas = QStringLiteral(
        "from pedido p where Estatistica='S' and (select count(*) from cadformapag f where "
        "f.numped=p.numped) <> if(exists (select 1 from pedidoitens i where i.numped=p.numped), "
        "1, 0)");
    EXPECT_EQ(v("select count(*) " + formasErradas), "0")
        << "final sales with items without exactly one tender row: "
        << v("select group_concat(concat(p.numped, ' formas ', (select count(*) from cadformapag f "
             "where f.numped=p.numped), ' receber ', (select coalesce(sum(vlliq),0) from "
             "contasreceber r where r.numped=p.numped), ' liquido ', p.vlliquido) separator ' | "
             "') " +
             formasErradas)
               .toStdString();
    EXPECT_EQ(v("select count(*) from pedido p where Estatistica='S' and (select "
                "coalesce(sum(vlliq),0) from contasreceber r where r.numped=p.numped) <> "
                "p.vlliquido"),
              "0")
        << "final sales whose receivables are not their net: "
        << v("select group_concat(concat(p.numped, ' receber ', (select coalesce(sum(vlliq),0) "
             "from contasreceber r where r.numped=p.numped), ' liquido ', p.vlliquido) separator "
             "' | ') from pedido p where Estatistica='S' and (select coalesce(sum(vlliq),0) from "
             "contasreceber r where r.numped=p.numped) <> p.vlliquido")
               .toStdString();
    EXPECT_EQ(v("select count(*) from cadprod c where qtestoque <> 100000 - (select "
                "coalesce(sum(qt),0) from pedidoitens i where i.codprod=c.codprod)"),
              "0")
        << "stock that does not close: "
        << v("select group_concat(concat(codprod, ' estoque ', cast(qtestoque as signed), ' "
             "vendidos ', (select coalesce(sum(qt),0) from pedidoitens i where "
             "i.codprod=c.codprod))) from cadprod c")
               .toStdString()
        << "\nitems twice: "
        << v("select group_concat(concat(numped, '/', numitem, ' x', n, ' ', ids) separator ' | ') "
             "from (select numped, numitem, count(*) n, group_concat(coditem) ids from pedidoitens "
             "group by numped, numitem having count(*) > 1) d")
               .toStdString();
    return !::testing::Test::HasFailure();
}

TEST_P(VendasConcorrentesNoCluster, TheBooksCloseWhateverTheCashiersWereTold) {
    EXPECT_TRUE(Rodada());
}

INSTANTIATE_TEST_SUITE_P(
    Cluster, VendasConcorrentesNoCluster,
    testing::Range(1, 1 + std::max(1, qEnvironmentVariableIsSet("PDV_TEST_RODADAS_CLUSTER")
                                          ? qEnvironmentVariableIntValue("PDV_TEST_RODADAS_CLUSTER")
                                          : 40)));

}  // namespace
