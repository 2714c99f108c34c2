// The workstation's settings file as pdv-lumira-banco changes it: one key of [Banco] replaced or
// added, every other line kept, the file replaced whole (its mode kept) and only when it changes.
#include "instalacao/arquivos_da_loja.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(ArquivosDaLoja, AKeyOfTheBancoSectionIsReplacedOrAddedAndNothingElseMoves) {
    struct Caso {
        const char* nome;
        const char* antes;
        const char* depois;
    };
    // Key and section names match regardless of case and of spaces around '='. A missing key goes
    // after the section's last line, blank lines included, and before the next section. A missing
    // section is appended at the end. Repeated keys collapse into one line with the new value.
    const Caso casos[] = {
        {"replaced, case and spaces aside", "[Banco]\nusuario = root\nPorta=3306\n",
         "[Banco]\nUsuario=pdvlumira\nPorta=3306\n"},
        {"added at the section's end", "; conf\n[Banco]\nPorta=3306\n\n[Pix]\nUrlApi=x\n",
         "; conf\n[Banco]\nPorta=3306\n\nUsuario=pdvlumira\n[Pix]\nUrlApi=x\n"},
        {"a comment keeps its line", "[Banco]\n;Usuario=velho\n",
         "[Banco]\n;Usuario=velho\nUsuario=pdvlumira\n"},
        {"another section's key is not it", "[Pix]\nUsuario=outro\n",
         "[Pix]\nUsuario=outro\n[Banco]\nUsuario=pdvlumira\n"},
        {"a repeated key is left once", "[banco]\nUsuario=a\nUsuario=b\n",
         "[banco]\nUsuario=pdvlumira\n"},
        {"an empty file", "", "[Banco]\nUsuario=pdvlumira\n"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(ArquivosDaLoja::TrocaConf(QString::fromUtf8(caso.antes), "Usuario", "pdvlumira")
                      .toStdString(),
                  caso.depois);
    }
}

TEST(ArquivosDaLoja, AFileIsReplacedWholeKeepingItsModeAndOnlyWhenItChanges) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("pdv-lumira.conf");
    // The mode argument applies when the file is created, here 0640. The call returns true because
    // it wrote.
    EXPECT_TRUE(ArquivosDaLoja::Substitui(caminho, "[Banco]\n", 0640));
    struct stat antes {};
    ASSERT_EQ(::stat(QFile::encodeName(caminho).constData(), &antes), 0);
    EXPECT_EQ(antes.st_mode & 07777, 0640u);

    // Unchanged content returns false and keeps the same inode, so nothing was written.
    EXPECT_FALSE(ArquivosDaLoja::Substitui(caminho, "[Banco]\n"));
    struct stat igual {};
    ::stat(QFile::encodeName(caminho).constData(), &igual);
    EXPECT_EQ(igual.st_ino, antes.st_ino) << "a file that did not change was written";

    ::chmod(QFile::encodeName(caminho).constData(), 0600);
    // Changed content gives a new inode, a new file put in place, while the file's existing 0600
    // mode wins over the 0644 passed.
    EXPECT_TRUE(ArquivosDaLoja::Substitui(caminho, "[Banco]\nUsuario=x\n", 0644));
    struct stat depois {};
    ::stat(QFile::encodeName(caminho).constData(), &depois);
    EXPECT_NE(depois.st_ino, antes.st_ino) << "written in place, not replaced";
    EXPECT_EQ(depois.st_mode & 07777, 0600u);
    QFile lido(caminho);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll().toStdString(), "[Banco]\nUsuario=x\n");
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "a temporary file was left";
}

// A cluster's sys.txt keeps every node whichever node the tool reached; a one-line file names the
// server reached.
TEST(ArquivosDaLoja, SysTxtKeepsEveryNodeOfACluster) {
    // An empty list, or a one-line file, gives the server alone. A list that already holds the
    // server is kept as is. A cluster list without the server gets the server first. A loopback
    // name is replaced by the loopback address that was reached. Outside a cluster, any list
    // becomes the server alone.
    const struct {
        QStringList linhas;
        const char* servidor;
        bool noCluster;
        QStringList esperado;
    } casos[] = {
        {{}, "10.0.0.1", true, {"10.0.0.1"}},
        {{"10.0.0.9"}, "10.0.0.1", true, {"10.0.0.1"}},
        {{"10.0.0.1", "10.0.0.2", "10.0.0.3"},
         "10.0.0.2",
         true,
         {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {{"10.0.0.1", "10.0.0.2"}, "10.0.0.7", true, {"10.0.0.7", "10.0.0.1", "10.0.0.2"}},
        {{"localhost", "10.0.0.2"}, "127.0.0.1", true, {"127.0.0.1", "10.0.0.2"}},
        {{"servidor-antigo", "reserva"}, "10.0.0.7", false, {"10.0.0.7"}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ArquivosDaLoja::SysComOServidor(c.linhas, c.servidor, c.noCluster), c.esperado)
            << c.linhas.join(',').toStdString() << " / " << c.servidor;
    }
}

}  // namespace
