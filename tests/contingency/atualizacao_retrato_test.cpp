/*
 * Tests the background refresh of the local copy. The first test starts a refresh with Inicia and
 * checks that AoTerminar reports two products on the application's thread. It then drops codbarras
 * and asks for another refresh with Pede. That one must report an error naming the table through
 * AoFalhar, and the copy must still read two products. The second test has the refresh fail from
 * the start, yet an operator whose status turned N on the server must still vanish from the
 * verifier file.
 */
#include "contingency/atualizacao_retrato.h"
#include "locais/verificador_local.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// The refresh runs on its own thread and tells the creating one; a failure is told and leaves
// the copy in place.
TEST(AtualizacaoRetrato, RefreshesApartAndTellsTheWindow) {
    BancoTeste banco;
    banco.ExecutaScript(
        "insert into cadprod (codprod, descricao, punit) values (1, 'ARROZ', 10), (2, 'SAL', "
        "3);\n");
    QTemporaryDir pasta;
    AtualizacaoRetrato atualizacao(banco.conexao(), pasta.filePath("retrato.sqlite"), 1);
    QList<qint64> feitos;
    QStringList falhas;
    atualizacao.AoTerminar = [&](const RetratoLocal::Resumo& r) {
        // The result must come back on the thread that owns qApp, so these lambdas update feitos
        // and falhas without locking.
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        feitos << r.produtos;
    };
    atualizacao.AoFalhar = [&](const QString& erro) { falhas << erro; };
    atualizacao.Inicia(0);
    // qWaitFor keeps the event loop running, which lets the queued callback arrive; it gives up
    // after 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feitos.isEmpty(); }, 10000));
    EXPECT_EQ(feitos, QList<qint64>{2});

    banco.ExecutaScript("drop table codbarras;\n");
    atualizacao.Pede();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !falhas.isEmpty(); }, 10000));
    EXPECT_TRUE(falhas.first().contains("codbarras")) << falhas.first().toStdString();
    // The failed refresh kept the earlier copy, which still counts the two products from the first
    // run.
    EXPECT_EQ(RetratoLocal(atualizacao.Caminho()).Le().produtos, 2);
}

// An operator blocked online loses the login without the server at the next refresh, even when
// the copy itself cannot be refreshed.
TEST(AtualizacaoRetrato, AFailedCopyStillReconcilesTheOperators) {
    BancoTeste banco;
    banco.ExecutaScript(
        "insert into cadusuario (codusur, login, senha, status) values (1, 'ANA', 'ana1', 'S');\n"
        "drop table codbarras;\n");
    QTemporaryDir pasta;
    const QString verificador = pasta.filePath("operadores.sqlite");
    VerificadorLocal(verificador)
        .Registra(banco.conexao().Database, {"ANA", "1", "1", QDateTime::currentDateTime()}, "ana1",
                  "ana1");
    banco.ExecutaScript("update cadusuario set status='N' where codusur=1;\n");
    AtualizacaoRetrato atualizacao(banco.conexao(), pasta.filePath("retrato.sqlite"), 1);
    // With this path set, the refresh also reconciles the operators stored in the verifier file.
    atualizacao.CaminhoVerificador = verificador;
    bool falhou = false;
    atualizacao.AoFalhar = [&](const QString&) { falhou = true; };
    atualizacao.Inicia(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return falhou; }, 10000));
    // ANA was registered while her status was S and then set to N, so she is gone although the
    // copy failed.
    EXPECT_FALSE(VerificadorLocal(verificador).Conhece(banco.conexao().Database, "ANA"));
}

}  // namespace
