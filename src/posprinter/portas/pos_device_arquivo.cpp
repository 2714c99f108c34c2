/*
 * Connects and writes a file port or a parallel port. Conectar turns the port name into a path and
 * stores it with the time-out, so it must run before EnviaString. A file port is emptied on
 * connect and reopened for appending at each write. A parallel port is only opened and closed on
 * connect to prove it is reachable; each write reopens it non-blocking and waits on poll for every
 * piece. Both kinds hand their bytes to EscreveEmPedacos, split by the device's SendBytesCount and
 * SendBytesInterval.
 */
#include "pos_device_arquivo.h"

#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/portas/erro_da_porta.h"
#include "posprinter/portas/pos_device_io.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

QString TPosDeviceLPT::NomeDoArquivo(const QString& porta) {
    if (porta.startsWith("FILE:", Qt::CaseInsensitive)) {
        // The prefix is cut and the rest is used as the path unchanged, e.g. "FILE:/tmp/cupom.txt"
        // gives "/tmp/cupom.txt".
        return porta.mid(5);
    }
    static const QRegularExpression lpt("^LPT(\\d+)$", QRegularExpression::CaseInsensitiveOption);
    const auto m = lpt.match(porta);
    if (m.hasMatch()) {
        // Ports count from 1 and devices from 0: "LPT3" gives "/dev/lp2".
        return "/dev/lp" + QString::number(m.captured(1).toInt() - 1);
    }
    // Any other name, such as "/dev/usb/lp0" or a plain path, is already the path.
    return porta;
}

// File or device is chosen by the device type TPosDevice set, not by the look of the name.
bool TPosDeviceLPT::ehArquivo() const {
    return Dispositivo.IsTXTFilePort();
}

void TPosDeviceLPT::Conectar(const QString& porta, int timeOutMs) {
    TPosDeviceClass::Conectar(porta, timeOutMs);
    arquivo_ = NomeDoArquivo(porta);
    timeOutMs_ = timeOutMs;
    if (ehArquivo()) {
        // Only a regular file is emptied; a device, a folder or a link is never a file port.
        const QFileInfo info(arquivo_);
        // A link is refused even when it points to a regular file; a path that does not exist yet
        // passes and is created below.
        if (info.isSymLink() || (info.exists() && !info.isFile())) {
            throw EPosPrinterException(QString("Porta %1 não é um arquivo comum").arg(porta));
        }
        QFile arquivo(arquivo_);
        // Truncate empties a file left by an earlier run, so the port starts each connection with
        // no content.
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw EPosPrinterException(arquivo.errorString() + ": " + arquivo_);
        }
        return;
    }
    // A parallel port is a device: it is opened, never created.
    const int fd = ::open(QFile::encodeName(arquivo_).constData(), O_WRONLY | O_NONBLOCK);
    // Only reachability is checked here; the descriptor is closed at once and each write opens its
    // own.
    if (fd < 0) {
        throw EPosPrinterException(QString("Porta %1 não acessível").arg(porta));
    }
    ::close(fd);
}

void TPosDeviceLPT::EnviaString(const QByteArray& bytes) {
    if (ehArquivo()) {
        enviaParaArquivo(bytes);
    } else {
        enviaParaPorta(bytes);
    }
}

// Every write, the flush and the close are checked: a full disk is an error, not a lost job.
void TPosDeviceLPT::enviaParaArquivo(const QByteArray& bytes) {
    QFile f(arquivo_);
    // Opened again at each call in append mode, so writes follow each other and no handle is held
    // between them.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw EPosPrinterException(f.errorString() + ": " + arquivo_);
    }
    auto falha = [this, &f] {
        return EPosPrinterException(
            QString("Erro gravando em: %1 (%2)").arg(arquivo_, f.errorString()));
    };
    EscritaPorta escrita;
    escrita.escreve = [&](const QByteArray& pedaco) {
        const qint64 n = f.write(pedaco);
        // A short count is returned as is, so EscreveEmPedacos hands over only the bytes not yet
        // written.
        if (n < 0) {
            throw falha();
        }
        return n;
    };
    EscreveEmPedacos(bytes, Dispositivo.SendBytesCount, Dispositivo.SendBytesInterval, escrita,
                     porta_);
    if (!f.flush()) {
        throw falha();
    }
    // The result of closing is checked too, so an error that shows up only on close still raises.
    f.close();
    if (f.error() != QFileDevice::NoError) {
        throw falha();
    }
}

// A parallel printer that takes nothing within the time-out (off, out of paper) is an error.
void TPosDeviceLPT::enviaParaPorta(const QByteArray& bytes) {
    // Non-blocking, so a printer that takes nothing cannot hang write; the wait is bounded by poll
    // below.
    const int fd = ::open(QFile::encodeName(arquivo_).constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) {
        throw EPosPrinterException(QString("Porta %1 não acessível").arg(porta_));
    }
    // Closes the descriptor on every way out, including the throws from inside the write callback.
    struct Fecha {
        int fd;
        ~Fecha() { ::close(fd); }
    } fecha{fd};
    EscritaPorta escrita;
    escrita.escreve = [this, fd](const QByteArray& pedaco) -> qint64 {
        pollfd p{fd, POLLOUT, 0};
        // Waits for the port to accept data for at most timeOutMs_ (at least 1 ms); a time-out (0)
        // and a poll error (negative) both raise.
        if (::poll(&p, 1, std::max(timeOutMs_, 1)) <= 0) {
            throw EPosPrinterException(
                QString("Erro gravando em: %1 (tempo esgotado)").arg(arquivo_));
        }
        const ssize_t n = ::write(fd, pedaco.constData(), static_cast<size_t>(pedaco.size()));
        // EAGAIN and EINTR count as nothing taken: 0 is returned, and EscreveEmPedacos retries
        // after 10 ms, giving up after ten in a row.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            throw EPosPrinterException(
                QString("Erro gravando em: %1 (%2)").arg(arquivo_, ErroDoSistema(errno)));
        }
        return n < 0 ? 0 : n;
    };
    // No esvazia is set, so there is no wait for the device to drain after each piece.
    EscreveEmPedacos(bytes, Dispositivo.SendBytesCount, Dispositivo.SendBytesInterval, escrita,
                     porta_, timeOutMs_);
}
