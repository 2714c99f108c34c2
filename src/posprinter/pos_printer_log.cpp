// The printer component's command log: a file of its own, or the host's handler.
#include "posprinter/pos_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 kTamanhoMaximoLog = 10 * 1024 * 1024;

const QByteArray kCRLF("\r\n");

}  // namespace

// The command log: readable by its owner only, never written through a link, and kept below
// kTamanhoMaximoLog by moving a full log aside (one older log, name + ".1").
static void EscreveNoLog(const QString& caminho, const QByteArray& bytes) {
    const QByteArray nome = QFile::encodeName(caminho);
    struct stat info {};
    if (::lstat(nome.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size + bytes.size() > kTamanhoMaximoLog) {
        ::rename(nome.constData(), (nome + ".1").constData());
    }
    const int fd =
        ::open(nome.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;  // a log that cannot be written never stops printing
    }
    qsizetype feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + feito, size_t(bytes.size() - feito));
        if (n <= 0) {
            break;
        }
        feito += n;
    }
    ::close(fd);
}

void TPosPrinter::GravarLog(const QByteArray& texto, bool traduz, bool adicionaTempo) {
    if (!OnGravarLog && ArqLOG.isEmpty()) {
        return;  // nobody reads the log
    }
    QByteArray linha = traduz ? LegivelParaLog(texto) : texto;
    bool tratado = false;
    if (OnGravarLog) {
        OnGravarLog(linha, tratado);
    }
    if (tratado || ArqLOG.isEmpty()) {
        return;
    }
    if (adicionaTempo) {
        linha = "-- " + QDateTime::currentDateTime().toString("dd/MM HH:mm:ss:zzz").toLatin1() +
                " - " + linha;
    }
    if (linha.isEmpty() && QFileInfo::exists(ArqLOG)) {
        return;
    }
    EscreveNoLog(ArqLOG, linha + kCRLF);
}
