// --tls-no takes the other node's name or address for the folder it writes under tls/nos and for
// openssl's request: a path's step ("..", "."), or an IPv6 address whose zone ("fe80::1%eth0") is
// any text ("::1%/../..", a line break), would reach the shop's own server files beside the
// authority, or openssl's files.
#include "instalacao/erro_instalacao.h"
#include "instalacao/tls_do_servidor.h"
#include "instalacao/tls_dos_nos.h"
#include "support/autoridade_teste.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TlsNoNomeOuEndereco : public testing::TestWithParam<const char*> {};

TEST_P(TlsNoNomeOuEndereco, ANameThatIsAPathOrALineIsRefusedAndTheShopsServerFilesStay) {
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
        const QString pasta = TlsDosNos::PreparaParaNo(config.path(), GetParam());
        QProcess openssl;
        openssl.start("openssl",
                      {"x509", "-in", pasta + "/servidor.pem", "-noout", "-ext", "subjectAltName"});
        openssl.waitForFinished();
        resultado +=
            " " + pasta.toStdString() + " " + openssl.readAllStandardOutput().toStdString();
    } catch (const ErroInstalacao& e) {
        resultado = std::string("refused: ") + e.what();
    }
    EXPECT_EQ(resultado.rfind("refused: nome de servidor inválido", 0), 0u) << resultado;
    EXPECT_TRUE(ler(tls + "/servidor.key") == chave) << "the shop's own server key was replaced";
    EXPECT_TRUE(ler(tls + "/servidor.pem") == certificado);
    struct stat st {};
    ::stat(QFile::encodeName(tls).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "the shop's tls folder had its mode changed";
}

INSTANTIATE_TEST_SUITE_P(Nomes, TlsNoNomeOuEndereco,
                         testing::Values("..", "no2.loja,..", ".", "::1%/../..",
                                         "no2.loja,::1%/../..",
                                         "::1%x\nsubjectAltName=DNS:banco.outraloja"));

// What SeparaNomes does with `pedido`: refused (true), or the addresses it kept.
bool recusa(const char* pedido, QStringList& enderecos) {
    QStringList nomes;
    try {
        TlsDoServidor::SeparaNomes({QString::fromUtf8(pedido)}, nomes, enderecos);
    } catch (const ErroInstalacao&) {
        return true;
    }
    return false;
}

TEST(SeparaNomesComZona, AZoneThatIsNotAnInterfaceNameIsNotAnAddress) {
    for (const char* pedido : {"::1%/../..", "fe80::1%a\nb", "fe80::1%a,DNS:x"}) {
        QStringList enderecos;
        EXPECT_TRUE(recusa(pedido, enderecos))
            << "accepted as address(es): " << enderecos.join('|').toStdString();
    }
}

// Short, hexadecimal and zero-led IPv4 forms are read as addresses by the network library in its
// own way ("010.0.0.1" is 8.0.0.1 there), while openssl refuses them or reads another address
// ("010.0.0.1" as 10.0.0.1): the certificate then names an address the register's client does not
// reach, or the technician gets openssl's own error. Such a form is refused with the tool's words,
// or kept as the one address both read.
TEST(SeparaNomesComZona, AnIpv4FormThatOpensslReadsOtherwiseIsRefusedOrWrittenInFull) {
    for (const char* pedido : {"127.1", "0x7f.0.0.1", "010.0.0.1", "1.2.3"}) {
        QStringList enderecos;
        const bool recusado = recusa(pedido, enderecos);
        const QString inteiro = QHostAddress(QString::fromUtf8(pedido)).toString();
        EXPECT_TRUE(recusado || enderecos == QStringList{inteiro})
            << pedido << " kept as " << enderecos.join('|').toStdString() << " (the network "
            << "library reads " << inteiro.toStdString() << ")";
    }
}

}  // namespace
