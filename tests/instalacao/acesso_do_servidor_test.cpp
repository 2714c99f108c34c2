// A register given the shop's access from the server's copy of pdv-lumira.conf: the shared
// [Banco] keys are taken, the machine's own register number and devices stay, and the authority
// that came beside the copy is installed where this machine keeps it.
#include "instalacao/acesso_do_servidor.h"
#include "instalacao/erro_instalacao.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates the parent folder first (the path up to its last slash) so nested paths such as
// tls/ca.pem can be written. The file is truncated.
void escreve(const QString& caminho, const QByteArray& texto) {
    QDir().mkpath(caminho.section(u'/', 0, -2));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto);
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray kDoServidor =
    "[Banco]\nUsuario=pdvlumira\nSenhaA=nova\nChaveAES=1234\nSocket=/run/mysqld/mysqld.sock\n"
    "CA=/srv/etc/pdv-lumira/tls/ca.pem\n[Caixa]\nNumero=1\n[Visor]\nPorta=COM1\n";

TEST(AcessoDoServidor, TheSharedKeysAreTakenAndTheMachinesOwnSettingsStay) {
    const QString local = QStringLiteral(
        "[Banco]\nUsuario=pdvlumira\nSenhaA=velha\nChaveAES=1234\nTempoLimite=9\n"
        "[Caixa]\nNumero=2\n[Balanca]\nPorta=/dev/ttyUSB0\n");
    QStringList tomadas;
    // Junta keeps the local file's lines and order. Usuario, SenhaA and ChaveAES are overwritten
    // in place, and CA, absent locally, is added at the end of [Banco]. The server's Socket, its
    // [Caixa] number and its [Visor] section are not taken.
    const QString junto = AcessoDoServidor::Junta(local, QString::fromUtf8(kDoServidor), &tomadas);
    EXPECT_EQ(
        junto.toStdString(),
        "[Banco]\nUsuario=pdvlumira\nSenhaA=nova\nChaveAES=1234\nTempoLimite=9\n"
        "CA=/srv/etc/pdv-lumira/tls/ca.pem\n[Caixa]\nNumero=2\n[Balanca]\nPorta=/dev/ttyUSB0\n");
    // tomadas names each key taken, in the server file's order, even Usuario and ChaveAES whose
    // values were already equal.
    EXPECT_EQ(tomadas.join(u',').toStdString(), "Usuario,SenhaA,ChaveAES,CA");
}

TEST(AcessoDoServidor, TheCopyAndItsAuthorityReachThisMachinesFolder) {
    QTemporaryDir pasta;
    const QString config = pasta.path() + QStringLiteral("/etc/pdv-lumira");
    escreve(config + QStringLiteral("/pdv-lumira.conf"),
            "[Banco]\nSenhaA=velha\nChaveAES=1234\n[Caixa]\nNumero=2\n");
    const QString copia = pasta.path() + QStringLiteral("/copia/etc/pdv-lumira");
    escreve(copia + QStringLiteral("/pdv-lumira.conf"), kDoServidor);
    escreve(copia + QStringLiteral("/tls/ca.pem"), "-----BEGIN CERTIFICATE-----\n");

    // Traz reads the copy, takes tls/ca.pem from beside it, and writes both into this machine's
    // folder.
    AcessoDoServidor::Traz(copia + QStringLiteral("/pdv-lumira.conf"), config);

    const QByteArray conf = le(config + QStringLiteral("/pdv-lumira.conf"));
    EXPECT_TRUE(conf.contains("SenhaA=nova\n")) << conf.constData();
    EXPECT_TRUE(conf.contains("[Caixa]\nNumero=2\n")) << conf.constData();
    // CA is rewritten to point into this machine's folder, not at the path the copy held.
    EXPECT_TRUE(conf.contains(("CA=" + config + "/tls/ca.pem\n").toUtf8())) << conf.constData();
    EXPECT_FALSE(conf.contains("[Visor]")) << conf.constData();
    EXPECT_EQ(le(config + QStringLiteral("/tls/ca.pem")), "-----BEGIN CERTIFICATE-----\n");
}

TEST(AcessoDoServidor, ACopyWithoutTheShopsAccessOrItsAuthorityIsRefusedAndNothingChanges) {
    QTemporaryDir pasta;
    const QString config = pasta.path() + QStringLiteral("/etc");
    const QByteArray antes = "[Banco]\nSenhaA=velha\nChaveAES=1234\n";
    escreve(config + QStringLiteral("/pdv-lumira.conf"), antes);
    const QString copia = pasta.path() + QStringLiteral("/copia.conf");
    // The first text lacks ChaveAES and CA. The second is complete but has no tls/ca.pem beside
    // it. Each is refused, and the local file's bytes stay as they were.
    for (const QByteArray& texto :
         {QByteArray("[Banco]\nSenhaA=nova\n"), QByteArray(kDoServidor) /* no tls/ca.pem */}) {
        escreve(copia, texto);
        EXPECT_THROW(AcessoDoServidor::Traz(copia, config), ErroInstalacao);
        EXPECT_EQ(le(config + QStringLiteral("/pdv-lumira.conf")), antes);
    }
    // Bringing the machine's own file in as the copy is refused as well.
    EXPECT_THROW(AcessoDoServidor::Traz(config + QStringLiteral("/pdv-lumira.conf"), config),
                 ErroInstalacao);
}

}  // namespace
