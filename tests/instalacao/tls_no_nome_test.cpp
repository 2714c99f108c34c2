// --tls-no takes the other node's name for the folder it writes under tls/nos: a name that is
// a path step ("..", ".") reaches the shop's own server files beside the authority.
#include "instalacao/erro_instalacao.h"
#include "instalacao/tls_dos_nos.h"
#include "support/autoridade_teste.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TlsNoNome : public testing::TestWithParam<const char*> {};

TEST_P(TlsNoNome, ANameThatIsAPathStepIsRefusedAndTheShopsServerFilesStay) {
    QTemporaryDir config;
    const QString tls = config.filePath("tls");
    ASSERT_TRUE(QDir().mkpath(tls));
    ASSERT_TRUE(CriaAutoridadeEServidor(tls, QStringLiteral("127.0.0.1")));
    ::chmod(QFile::encodeName(tls).constData(), 0755);
    const QByteArray chave = ler(tls + "/servidor.key");
    const QByteArray certificado = ler(tls + "/servidor.pem");
    ASSERT_FALSE(chave.isEmpty());

    std::string resultado = "(accepted)";
    try {
        resultado += " " + TlsDosNos::PreparaParaNo(config.path(), GetParam()).toStdString();
    } catch (const ErroInstalacao& e) {
        resultado = std::string("refused: ") + e.what();
    }
    EXPECT_EQ(resultado.rfind("refused: ", 0), 0u) << resultado;
    EXPECT_TRUE(ler(tls + "/servidor.key") == chave) << "the shop's own server key was replaced";
    EXPECT_TRUE(ler(tls + "/servidor.pem") == certificado);
}

INSTANTIATE_TEST_SUITE_P(Nomes, TlsNoNome, testing::Values("..", "no2.loja,..", "."));

}  // namespace
