// The journal of selling through an outage: what a register killed mid-sale finds again, and the
// order in which finished sales wait for delivery.
#include "data/diario_local.h"

#include <gtest/gtest.h>
#include <QFile>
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
    // The child opens the journal fresh, writes one command to the open sale and kills itself with
    // SIGKILL, so no destructor or close runs. The parent then reopens the journal and must find
    // that command, the same key and the same open sale, not the one closed earlier.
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
    // 0x0077 masks the group and other permission bits, so the file must be readable only by its
    // owner.
    EXPECT_EQ(QFile::permissions(caminho) & 0x0077, 0) << "readable by others";
}

TEST(DiarioLocal, FinishedAndCancelledSalesWaitInOrderUntilDelivered) {
    QTemporaryDir pasta;
    DiarioLocal diario(pasta.filePath("contingencia.sqlite"));
    // Sales b (closed) and a (cancelled) wait in the order they were opened, not the order they
    // ended; c stays open.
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
    // Marking a delivered stores numped 501, clears the earlier error and removes a from the
    // pending list.
    diario.MarcaEntregue(a, 501);
    EXPECT_EQ(pendentes(), QList<qint64>{b});
    EXPECT_EQ(diario.Le(a)->numped, 501);
    EXPECT_EQ(diario.Le(a)->situacao, DiarioLocal::Situacao::Entregue);
    EXPECT_TRUE(diario.Le(a)->erro.isEmpty());
}

}  // namespace
