/*
 * Finds and reads the register's local configuration files. localiza tries the program folder,
 * then the reserve folder, and takes the first regular file of that name. PrimeiraLinha and
 * Servidores read line-based files. FalhaDeLeitura turns a failed open into a message, and for a
 * permission problem that message names the account.
 */
#include "arquivos_conexao.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

ArquivosConexao::ArquivosConexao(QString pastaPrograma, QString pastaReserva)
    : pastaPrograma_(std::move(pastaPrograma)), pastaReserva_(std::move(pastaReserva)) {}

QString ArquivosConexao::PastaReservaPadrao() {
    const QString variavel = qEnvironmentVariable("PDV_CONFIG_DIR");
    // An unset or empty variable gives the default folder.
    return variavel.isEmpty() ? QStringLiteral("/etc/pdv-lumira") : variavel;
}

QString ArquivosConexao::localiza(const QString& nome) const {
    for (const QString& pasta : {pastaPrograma_, pastaReserva_}) {
        const QString caminho = pasta + u'/' + nome;
        // isFile skips directories and missing paths, so a folder with the file's name does not
        // end the search.
        if (QFileInfo(caminho).isFile()) {
            return caminho;
        }
    }
    return QString();
}

QString ArquivosConexao::FalhaDeLeitura(const QFile& arquivo) {
    // QFile says only that opening failed: the system says whether the account may read it.
    const QByteArray nome = QFile::encodeName(arquivo.fileName());
    // access tells a file that exists but cannot be read apart from a missing one; errno is read
    // right after the failed call.
    const bool semPermissao = arquivo.error() == QFileDevice::PermissionsError ||
                              (::access(nome.constData(), F_OK) == 0 &&
                               ::access(nome.constData(), R_OK) != 0 && errno == EACCES);
    if (semPermissao) {
        const passwd* conta = ::getpwuid(::geteuid());
        // With no passwd entry, the numeric user id is shown.
        const QString login =
            conta ? QString::fromLocal8Bit(conta->pw_name) : QString::number(::geteuid());
        return QStringLiteral(
                   "Não foi possível ler o arquivo %1: a conta %2 não tem permissão. Peça ao "
                   "técnico para incluí-la no grupo pdv-lumira (sudo adduser %2 pdv-lumira); "
                   "depois saia da sessão e entre de novo (o grupo novo só vale a partir do "
                   "próximo login).")
            .arg(arquivo.fileName(), login);
    }
    return QStringLiteral("Não foi possível ler o arquivo %1: %2")
        .arg(arquivo.fileName(), arquivo.errorString());
}

QString ArquivosConexao::PrimeiraLinha(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(FalhaDeLeitura(f).toStdString());
    }
    // Only the first line is read, up to 64 KiB, so a long file is not loaded whole.
    QByteArray linha = f.readLine(64 * 1024);
    // Drops the trailing CR and LF bytes; spaces stay.
    while (linha.endsWith('\n') || linha.endsWith('\r')) {
        linha.chop(1);
    }
    // A lone carriage return also ends a line.
    const int cr = linha.indexOf('\r');
    // When lines end in CR alone, readLine returns several of them as one; only the text before
    // the first CR is kept.
    if (cr >= 0) {
        linha.truncate(cr);
    }
    return QString::fromUtf8(linha);
}

QStringList ArquivosConexao::Servidores(const QString& arquivo) {
    // PrimeiraLinha throws when the file cannot be opened, so a failure of the open below can only
    // return the first line.
    QStringList servidores{PrimeiraLinha(arquivo)};
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        return servidores;
    }
    // CR and LF both split lines, so CRLF files leave empty entries that the blank check drops.
    // Lines are kept untrimmed, and duplicates of a kept line are skipped.
    const QList<QByteArray> linhas = f.readAll().replace('\r', '\n').split('\n');
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QString linha = QString::fromUtf8(linhas.at(i));
        if (!linha.trimmed().isEmpty() && !servidores.contains(linha)) {
            servidores << linha;
        }
    }
    return servidores;
}
