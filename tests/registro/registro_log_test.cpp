// The register's log file: what a technician reads after the fact.
#include "registro/registro_log.h"
#include "servidor/erro_banco.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Returns an empty string when the file cannot be opened.
QString le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(RegistroLog, EachLineNamesTheTimeTheRegisterAndTheSaleAndTheFileRotates) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("estado/pdv-lumira/pdv-lumira.log");
    // Sets a limit of 400 bytes and keeps two older files; the folders on the path are created as
    // needed.
    RegistroLog::Instala(caminho, 400, 2);
    RegistroLog::DefineCaixa("3");
    RegistroLog::DefineVenda("C3-12");
    // The newline in the message is written as " | ", so each entry stays on one line.
    qWarning("Venda C3-12 recusada pelo servidor: %s", "sem estoque\nnem preço");
    // An empty sale drops the venda field from the lines that follow.
    RegistroLog::DefineVenda("");
    qInfo("Servidor de dados de volta");
    const QStringList linhas = le(caminho).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2) << le(caminho).toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} caixa 3 "
                                   "venda C3-12 AVISO: Venda C3-12 recusada pelo servidor: sem "
                                   "estoque \\| nem preço$")
                    .match(linhas[0])
                    .hasMatch())
        << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].endsWith(" caixa 3 INFO: Servidor de dados de volta"))
        << linhas[1].toStdString();
    // 0x0077 covers Qt's group and other permission flags, and neither the log nor its folder may
    // grant them.
    EXPECT_EQ(QFile::permissions(caminho) & 0x0077, 0) << "readable by others";
    EXPECT_EQ(QFile::permissions(pasta.filePath("estado/pdv-lumira")) & 0x0077, 0)
        << "a folder others can list";

    // Twenty more lines push the log past 400 bytes several times, rotating it into .1 and .2 and
    // no further.
    for (int i = 0; i < 20; ++i) {
        qWarning("linha %d de um registro que passa do limite", i);
    }
    RegistroLog::Desinstala();
    // After Desinstala, messages no longer reach the file.
    qWarning("depois de desinstalado");
    EXPECT_TRUE(QFile::exists(caminho + ".1"));
    EXPECT_TRUE(QFile::exists(caminho + ".2"));
    EXPECT_FALSE(QFile::exists(caminho + ".3"));
    // The current file may pass the limit by at most 120 bytes, and it holds the newest line.
    EXPECT_LE(QFile(caminho).size(), 400 + 120);
    EXPECT_TRUE(le(caminho).contains("linha 19 de um registro"));
    EXPECT_FALSE(le(caminho).contains("depois de desinstalado"));
}

// What the server quotes in its errors (a customer's CPF, a password) stays out of the log; the
// cashier's message is left as it is.
TEST(RegistroLog, TheServersQuotedValuesNeverReachTheLog) {
    const ErroBanco repetido("O servidor de dados recusou um registro repetido.", 1062,
                             "Duplicate entry '529.982.247-25' for key 'cpf'");
    // Quoted values are replaced by '?', and the server's own text follows the error number in
    // brackets.
    EXPECT_EQ(repetido.ParaLog().toStdString(),
              "O servidor de dados recusou um registro repetido. (erro 1062) [servidor: "
              "Duplicate entry '?' for key '?']");
    const ErroBanco desconhecido("Check constraint 'c' failed for \"maria\"", 4025,
                                 "Check constraint 'c' failed for \"maria\"");
    // When the message is the server's text, it appears once, with double-quoted values masked as
    // '?' too, while Mensagem keeps the text whole for the cashier.
    EXPECT_EQ(desconhecido.ParaLog().toStdString(),
              "Check constraint '?' failed for '?' (erro 4025)");
    EXPECT_EQ(desconhecido.Mensagem(), "Check constraint 'c' failed for \"maria\"");
    // SemValores applies the same masking on its own.
    EXPECT_EQ(ErroBanco::SemValores("Can't connect to server on '10.0.0.5' (115)"),
              "Can't connect to server on '?' (115)");
}

}  // namespace
