// The journal of selling through an outage: what a register killed mid-sale finds again, and the
// order in which finished sales wait for delivery.
#include "locais/diario_local.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace {

TEST(DiarioLocal, ARegisterKilledMidSaleFindsItsSaleAndItsCommands) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("operador/contingencia.sqlite");
    qint64 aberta = 0;
    QString chave;
    {
        DiarioLocal diario(caminho);
        chave = diario.Chave();
        const qint64 primeira = diario.AbreVenda();
        diario.Registra(primeira, "item", {{"codprod", 1}, {"qt", "2"}});
        diario.Encerra(primeira);
        aberta = diario.AbreVenda();
    }
    const pid_t filho = fork();
    if (filho == 0) {  // the register, killed right after its write returned
        DiarioLocal diario(caminho);
        diario.Registra(aberta, "item", {{"codprod", 7}, {"qt", "1,5"}});
        std::raise(SIGKILL);
    }
    int estado = 0;
    waitpid(filho, &estado, 0);
    ASSERT_TRUE(WIFSIGNALED(estado));

    DiarioLocal diario(caminho);
    EXPECT_EQ(diario.Chave(), chave);
    ASSERT_TRUE(diario.VendaAberta());
    EXPECT_EQ(diario.VendaAberta()->local, aberta);
    const auto comandos = diario.Comandos(aberta);
    ASSERT_EQ(comandos.size(), 1);
    EXPECT_EQ(comandos[0].tipo, "item");
    EXPECT_EQ(comandos[0].dados["codprod"].toInt(), 7);
    EXPECT_EQ(comandos[0].dados["qt"].toString(), "1,5");
    EXPECT_EQ(QFile::permissions(caminho) & 0x0077, 0) << "readable by others";
}

TEST(DiarioLocal, FinishedAndCancelledSalesWaitInOrderUntilDelivered) {
    QTemporaryDir pasta;
    DiarioLocal diario(pasta.filePath("contingencia.sqlite"));
    const qint64 a = diario.AbreVenda(), b = diario.AbreVenda(), c = diario.AbreVenda();
    diario.Encerra(b);
    diario.Cancela(a);
    auto pendentes = [&] {
        QList<qint64> locais;
        for (const auto& v : diario.Pendentes()) {
            locais << v.local;
        }
        return locais;
    };
    EXPECT_EQ(pendentes(), (QList<qint64>{a, b}));
    EXPECT_EQ(diario.VendaAberta()->local, c);

    diario.MarcaErro(a, "recusada");
    EXPECT_EQ(diario.Le(a)->erro, "recusada");
    diario.MarcaEntregue(a, 501);
    EXPECT_EQ(pendentes(), QList<qint64>{b});
    EXPECT_EQ(diario.Le(a)->numped, 501);
    EXPECT_EQ(diario.Le(a)->situacao, DiarioLocal::Situacao::Entregue);
    EXPECT_TRUE(diario.Le(a)->erro.isEmpty());
}

// A register reinstalled (every local file lost) or run from another home folder writes a new
// journal: none of its provisional numbers of the day is one the other journal printed, even for
// sales opened within the same second. A journal written before the numbers were given keeps the
// numbers its receipts printed.
TEST(DiarioLocal, TwoJournalsOfOneRegisterNeverPrintTheSameProvisionalNumber) {
    QTemporaryDir pasta;
    QDateTime agora(QDate(2026, 3, 14), QTime(9, 0));
    auto abre = [&](const QString& pastaDoDiario, const QList<int>& segundosEntre) {
        DiarioLocal diario(pasta.filePath(pastaDoDiario + "/contingencia.sqlite"));
        diario.Agora = [&] { return agora; };
        diario.DefineAutor({"7", "CAIXA", "001"});
        QStringList numeros;
        for (const int segundos : segundosEntre) {
            agora = agora.addSecs(segundos);
            numeros << diario.Le(diario.AbreVenda())->Provisorio();
        }
        return numeros;
    };
    const QStringList antigo = abre("antigo", {0, 0, 1});  // two sales in one second
    EXPECT_EQ(antigo, (QStringList{"C001-90000", "C001-90001", "C001-90002"}));
    const QStringList novo = abre("novo", {60, 0});
    EXPECT_EQ(novo, (QStringList{"C001-90101", "C001-90102"}));
    // The old journal found again (the former home folder) goes on from the clock.
    EXPECT_EQ(abre("antigo", {5}), QStringList{"C001-90106"});

    // A journal of the earlier layout: its sales keep their local numbers, and today's new sale
    // takes none of them.
    const QString caminho = pasta.filePath("anterior/contingencia.sqlite");
    {
        DiarioLocal diario(caminho);
        diario.DefineAutor({"7", "CAIXA", "001"});
        diario.Agora = [] { return QDateTime(QDate(2026, 3, 15), QTime(0, 0, 1)); };
        diario.AbreVenda();
        diario.AbreVenda();
    }
    {
        QSqlDatabase banco = QSqlDatabase::addDatabase("QSQLITE", "anterior");
        banco.setDatabaseName(caminho);
        ASSERT_TRUE(banco.open());
        QSqlQuery q(banco);
        ASSERT_TRUE(q.exec("update venda set numero = null"));
        q.finish();
        banco.close();
    }
    QSqlDatabase::removeDatabase("anterior");
    DiarioLocal diario(caminho);
    diario.DefineAutor({"7", "CAIXA", "001"});
    diario.Agora = [] { return QDateTime(QDate(2026, 3, 15), QTime(0, 0, 1)); };
    EXPECT_EQ(diario.Le(1)->Provisorio(), "C001-1");
    EXPECT_EQ(diario.Le(2)->Provisorio(), "C001-2");
    EXPECT_EQ(diario.Le(diario.AbreVenda())->Provisorio(), "C001-3");
}

}  // namespace
