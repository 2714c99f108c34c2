/*
 * Tests ArquivosConexao, which looks for sys.txt and banco.txt first in the program's folder and
 * then in a fallback folder, looking up each file on its own. It gives an empty path when neither
 * folder has the file. PrimeiraLinha reads a file's first line without trimming it. Each test gets
 * two fresh temporary folders.
 */
#include "data/arquivos_conexao.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void escreve(const QString& caminho, const QByteArray& conteudo) {
    QFile f(caminho);
    // ASSERT inside a void helper ends only the helper, not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

class ArquivosConexaoTest : public testing::Test {
protected:
    QTemporaryDir programa, reserva;
    // Built after both folders, because members are initialized in declaration order.
    ArquivosConexao arquivos{programa.path(), reserva.path()};
    QString noPrograma(const char* nome) { return programa.filePath(nome); }
    QString naReserva(const char* nome) { return reserva.filePath(nome); }
};

TEST_F(ArquivosConexaoTest, FileBesideTheProgramWins) {
    // The fallback copy is used until a sys.txt appears beside the program.
    escreve(naReserva("sys.txt"), "reserva\n");
    EXPECT_EQ(arquivos.ArquivoServidor(), naReserva("sys.txt"));
    escreve(noPrograma("sys.txt"), "programa\n");
    EXPECT_EQ(arquivos.ArquivoServidor(), noPrograma("sys.txt"));
}

TEST_F(ArquivosConexaoTest, DatabaseFileIsLookedUpIndependently) {
    escreve(noPrograma("sys.txt"), "servidor\n");
    escreve(naReserva("banco.txt"), "loja\n");
    EXPECT_EQ(arquivos.ArquivoServidor(), noPrograma("sys.txt"));
    EXPECT_EQ(arquivos.ArquivoBanco(), naReserva("banco.txt"));
}

TEST_F(ArquivosConexaoTest, NeitherFileGivesEmpty) {
    EXPECT_TRUE(arquivos.ArquivoServidor().isEmpty());
    EXPECT_TRUE(arquivos.ArquivoBanco().isEmpty());
    // A folder named sys.txt is not taken as the file.
    QDir(programa.path()).mkdir("sys.txt");  // a folder is not a file
    EXPECT_TRUE(arquivos.ArquivoServidor().isEmpty());
}

TEST_F(ArquivosConexaoTest, FirstLineIsReadUnchanged) {
    struct Caso {
        QByteArray conteudo;
        const char* linha;
    } casos[] = {
        {"servidor  \nsegunda\n", "servidor  "},
        {"servidor\r\nsegunda\r\n", "servidor"},
        {"  servidor", "  servidor"},
        {"", ""},
        {"\nsegunda", ""},
        {"192.168.0.10\rsegunda", "192.168.0.10"},
        {"lojão", "lojão"},
    };
    for (const auto& c : casos) {
        escreve(noPrograma("sys.txt"), c.conteudo);
        EXPECT_EQ(ArquivosConexao::PrimeiraLinha(noPrograma("sys.txt")), QString::fromUtf8(c.linha))
            << c.conteudo.toStdString();
    }
}

TEST_F(ArquivosConexaoTest, UnreadableFileThrowsWithItsName) {
    QDir(programa.path()).mkdir("pasta");
    try {
        // Reading a folder must throw runtime_error whose message names the path.
        ArquivosConexao::PrimeiraLinha(noPrograma("pasta"));
        FAIL() << "a folder was read as a file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("pasta"), std::string::npos) << e.what();
    }
}

}  // namespace
