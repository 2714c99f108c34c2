/*
 * Checks that InstanciaUnica keeps a second copy of the register from running on the same lock
 * file: VerificaOuAvisa refuses the second holder and shows a warning. The lock is freed when its
 * object is destroyed, a lock file that cannot be created does not block start-up, and a lock left
 * behind by an ended process on this host is taken over. With PDV_LOCK_FILE unset, the default
 * path lies outside /tmp.
 */
#include "app/instancia_unica.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

namespace {

TEST(InstanciaUnica, SecondCopyIsRefusedWithTheMessage) {
    QTemporaryDir pasta;
    const QString trava = pasta.filePath("pdv-lumira.lock");
    DialogosRoteirizados dialogos;
    {
        InstanciaUnica primeira(trava);
        ASSERT_TRUE(InstanciaUnica::VerificaOuAvisa(primeira, dialogos));
        InstanciaUnica segunda(trava);
        EXPECT_FALSE(InstanciaUnica::VerificaOuAvisa(segunda, dialogos));
        ASSERT_EQ(dialogos.Exibidos().size(), 1);
        const auto& aviso = dialogos.Exibidos()[0];
        EXPECT_EQ(aviso.titulo, "Atenção");
        EXPECT_EQ(aviso.texto,
                  "Este programa já está aberto.\r"
                  "Não posso permitir mais de uma instância aberta.");
        EXPECT_EQ(aviso.icone, Icone::Aviso);
    }
    InstanciaUnica depois(trava);  // the first copy has ended
    EXPECT_TRUE(depois.Adquirir());
}

TEST(InstanciaUnica, LockThatCannotBeCreatedDoesNotStopTheRegister) {
    // A lock that cannot be created still returns true, so the register opens.
    InstanciaUnica instancia("/nonexistent-folder/pdv-lumira.lock");
    EXPECT_TRUE(instancia.Adquirir());
}

}  // namespace

namespace {

TEST(InstanciaUnica, ALockLeftByAnEndedProcessIsRecoveredAndTheDefaultIsPrivate) {
    QTemporaryDir pasta;
    const QString trava = pasta.filePath("pdv-lumira.lock");
    {
        QFile f(trava);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A lock file of three lines that ends with this machine's own host name, as the test name
        // describes: one left by an ended process.
        f.write("999999\npdv-lumira\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    InstanciaUnica instancia(trava);
    EXPECT_TRUE(instancia.Adquirir());
    // With the variable unset, CaminhoPadrao gives its built-in default rather than an override.
    qunsetenv("PDV_LOCK_FILE");
    EXPECT_NE(QFileInfo(InstanciaUnica::CaminhoPadrao()).absolutePath(), "/tmp");
}

}  // namespace
