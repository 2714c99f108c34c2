#include "selling/busca_em_segundo_plano.h"
#include "servidor/query.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QThread>

namespace {

const char* const kProdutos =
    "insert into cadprod (codprod, descricao, punit, ean13) values\n"
    " (40, 'AGUA MINERAL', 2, '7896000000408'), (41, 'AGUA TONICA', 3, NULL),\n"
    " (42, 'SUCO', 4, NULL);\n";

QStringList codigos(const ConsultaProdutos::Pagina& pagina) {
    QStringList c;
    for (const auto& l : pagina.linhas) {
        c << l.codprod;
    }
    return c;
}

TEST(BuscaEmSegundoPlano, HandsBackOnlyTheNewestSearchOnTheAskingThread) {
    BancoTeste banco;
    banco.ExecutaScript(kProdutos);
    BuscaEmSegundoPlano busca(banco.conexao());
    QStringList entregues;
    QStringList linhas;
    busca.AoTerminar = [&](const QString& texto, ConsultaProdutos::Pagina pagina) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        entregues << texto;
        linhas = codigos(pagina);
    };
    busca.AoFalhar = [](const QString&, const QString& erro) {
        ADD_FAILURE() << erro.toStdString();
    };
    for (const char* texto : {"A", "AG", "AGUA"}) {
        busca.Pede(texto);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !entregues.isEmpty(); }, 10000));
    EXPECT_EQ(entregues, QStringList{"AGUA"});
    EXPECT_EQ(linhas, QStringList({"40", "41"}));

    busca.Pede("SUCO");
    busca.Cancela();
    busca.Pede("7896000000408");
    ASSERT_TRUE(QTest::qWaitFor([&] { return entregues.size() == 2; }, 10000));
    EXPECT_EQ(entregues, QStringList({"AGUA", "7896000000408"}));
    EXPECT_EQ(linhas, QStringList{"40"});
}

// A search the server takes long over is stopped there when the next text is asked for: the
// next rows come long before the slow one could have ended, and the slow one never shows.
TEST(BuscaEmSegundoPlano, ANewTextAbandonsTheRunningSearch) {
    const QString kSonoNoServidor =
        "select count(*) from information_schema.processlist where db = database() and info "
        "like 'select sleep(60)%'";
    BancoTeste banco;
    banco.ExecutaScript(kProdutos);
    auto leitura = [](Conexao& c, const QString& texto) {
        if (texto == "LENTA") {
            Query espera(c);
            espera.SQL = QStringList{"select sleep(60) s"};
            espera.Open();
        }
        return BuscaEmSegundoPlano::LePrimeiraPagina(c, texto);
    };
    QStringList entregues;
    {
        BuscaEmSegundoPlano busca(banco.conexao(), leitura);
        busca.AoTerminar = [&](const QString& texto, ConsultaProdutos::Pagina) {
            entregues << texto;
        };
        auto dormindo = [&] { return banco.Valor(kSonoNoServidor) == "1"; };
        // The server ends a stopped query a moment after the stop order: wait for it.
        auto parado = [&] { return banco.Valor(kSonoNoServidor) == "0"; };
        busca.Pede("LENTA");
        ASSERT_TRUE(QTest::qWaitFor(dormindo, 10000));
        busca.Pede("SUCO");
        // Far less than the sleep, and than the connection's read time-out (30 s).
        ASSERT_TRUE(QTest::qWaitFor([&] { return !entregues.isEmpty(); }, 15000));
        EXPECT_EQ(entregues, QStringList{"SUCO"});
        EXPECT_TRUE(QTest::qWaitFor(parado, 10000));

        busca.Pede("LENTA");
        ASSERT_TRUE(QTest::qWaitFor(dormindo, 10000));
    }  // closing the window stops what runs
    EXPECT_EQ(entregues, QStringList{"SUCO"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return banco.Valor(kSonoNoServidor) == "0"; }, 10000));
}

}  // namespace
