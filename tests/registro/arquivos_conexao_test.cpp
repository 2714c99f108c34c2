/*
 * Tests ArquivosConexao, which looks for the connection files sys.txt and banco.txt first beside
 * the program and then in a fallback folder. It also reads their first line and builds the message
 * shown when a file cannot be read. The fixture gives each test two fresh temporary folders, one
 * for the program and one for the fallback.
 */
#include "registro/arquivos_conexao.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ASSERT inside a helper only returns from the helper, so a failed open leaves the test running
// with the file unwritten.
void escreve(const QString& caminho, const QByteArray& conteudo) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

class ArquivosConexaoTest : public testing::Test {
protected:
    QTemporaryDir programa, reserva;
    // Declared after the two folders so that they already exist, with their paths, when it is
    // built.
    ArquivosConexao arquivos{programa.path(), reserva.path()};
    QString noPrograma(const char* nome) { return programa.filePath(nome); }
    QString naReserva(const char* nome) { return reserva.filePath(nome); }
};

TEST_F(ArquivosConexaoTest, FileBesideTheProgramWins) {
    escreve(naReserva("sys.txt"), "reserva\n");
    // With only the fallback copy, the fallback is returned; once the program folder has one, that
    // copy takes over.
    EXPECT_EQ(arquivos.ArquivoServidor(), naReserva("sys.txt"));
    escreve(noPrograma("sys.txt"), "programa\n");
    EXPECT_EQ(arquivos.ArquivoServidor(), noPrograma("sys.txt"));
}

TEST_F(ArquivosConexaoTest, DatabaseFileIsLookedUpIndependently) {
    escreve(noPrograma("sys.txt"), "servidor\n");
    escreve(naReserva("banco.txt"), "loja\n");
    EXPECT_EQ(arquivos.ArquivoServidor(), noPrograma("sys.txt"));
    // Each file is looked up on its own, so the two may come from different folders.
    EXPECT_EQ(arquivos.ArquivoBanco(), naReserva("banco.txt"));
}

TEST_F(ArquivosConexaoTest, NeitherFileGivesEmpty) {
    EXPECT_TRUE(arquivos.ArquivoServidor().isEmpty());
    EXPECT_TRUE(arquivos.ArquivoBanco().isEmpty());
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
    // Trailing spaces survive, while CRLF, LF or a lone CR ends the line; an empty file or a
    // leading newline gives an empty line, and UTF-8 text is decoded.
    for (const auto& c : casos) {
        escreve(noPrograma("sys.txt"), c.conteudo);
        EXPECT_EQ(ArquivosConexao::PrimeiraLinha(noPrograma("sys.txt")), QString::fromUtf8(c.linha))
            << c.conteudo.toStdString();
    }
}

TEST_F(ArquivosConexaoTest, UnreadableFileThrowsWithItsName) {
    QDir(programa.path()).mkdir("pasta");
    try {
        // A folder cannot be opened for reading, so PrimeiraLinha throws std::runtime_error with
        // the path in its text.
        ArquivosConexao::PrimeiraLinha(noPrograma("pasta"));
        FAIL() << "a folder was read as a file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("pasta"), std::string::npos) << e.what();
    }
}

// A cashier's account outside the group that may read the settings: what to do, in Portuguese.
TEST_F(ArquivosConexaoTest, AnAccountWithoutTheGroupIsToldWhatToDo) {
    const passwd* ninguem = getpwnam("nobody");
    // Acting as another account needs root, so without it the test is skipped.
    if (geteuid() != 0 || !ninguem) {
        GTEST_SKIP() << "needs root to act as another account";
    }
    const QString conf = noPrograma("pdv-lumira.conf");
    escreve(conf, "[Banco]\nSenhaA=x\n");
    // The file is left to its owner only, and others may enter the folder but not list it, so the
    // other account reaches the file and is refused when it opens it.
    QFile::setPermissions(conf, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(programa.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ExeOther);
    int canal[2];
    ASSERT_EQ(pipe(canal), 0);
    const pid_t filho = fork();
    if (filho == 0) {
        close(canal[0]);
        // The group is changed first because once setuid drops root the process can no longer
        // change it.
        if (setgid(ninguem->pw_gid) != 0 || setuid(ninguem->pw_uid) != 0) {
            _exit(1);
        }
        QFile f(conf);
        const QByteArray texto = f.open(QIODevice::ReadOnly)
                                     ? QByteArray("lido")
                                     : ArquivosConexao::FalhaDeLeitura(f).toUtf8();
        [[maybe_unused]] const ssize_t n = write(canal[1], texto.constData(), texto.size());
        // _exit ends the child without running the test framework's exit handling.
        _exit(0);
    }
    // Closing the parent's write end lets read see end of file once the child exits.
    close(canal[1]);
    QByteArray texto;
    char bloco[512];
    for (ssize_t n; (n = read(canal[0], bloco, sizeof bloco)) > 0;) {
        texto.append(bloco, n);
    }
    close(canal[0]);
    waitpid(filho, nullptr, 0);
    // The message names the file, the account and the group it must join, together with the
    // commands to do so.
    EXPECT_EQ(QString::fromUtf8(texto),
              "Não foi possível ler o arquivo " + conf +
                  ": a conta nobody não tem permissão. Peça ao técnico para incluí-la no grupo "
                  "pdv-lumira (sudo adduser nobody pdv-lumira); depois saia da sessão e entre de "
                  "novo (o grupo novo só vale a partir do próximo login).");
}

}  // namespace
