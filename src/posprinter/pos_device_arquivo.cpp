/*
 * Writes printer output to a parallel-port device or to a plain file. NomeDoArquivo turns the port
 * name into a path. Conectar checks once that the path opens, emptying a file port first. Each
 * EnviaString then reopens the path, writes through EscreveEmPedacos and closes it, so no handle
 * stays open between jobs.
 */
#include "pos_device_arquivo.h"

#include "pos_device_io.h"
#include "pos_printer_exception.h"

#include <QFile>
#include <QRegularExpression>

// Example: "FILE:/tmp/out.txt" gives "/tmp/out.txt", and "lpt1" gives "/dev/lp0", because port
// numbers start at 1 and device numbers at 0. Any other name is used as the path unchanged.
QString TPosDeviceLPT::NomeDoArquivo(const QString& porta) {
    if (porta.startsWith("FILE:", Qt::CaseInsensitive)) {
        return porta.mid(5);
    }
    static const QRegularExpression lpt("^LPT(\\d+)$", QRegularExpression::CaseInsensitiveOption);
    const auto m = lpt.match(porta);
    if (m.hasMatch()) {
        return "/dev/lp" + QString::number(m.captured(1).toInt() - 1);
    }
    return porta;
}

bool TPosDeviceLPT::ehArquivo() const {
    return Dispositivo.IsTXTFilePort();
}

void TPosDeviceLPT::Conectar(const QString& porta, int timeOutMs) {
    TPosDeviceClass::Conectar(porta, timeOutMs);
    arquivo_ = NomeDoArquivo(porta);
    // A file port starts each connection empty; the sends that follow append to it.
    if (ehArquivo() && QFile::exists(arquivo_)) {
        QFile::remove(arquivo_);
    }
    QFile teste(arquivo_);
    // A parallel port is a device: it is opened, never created.
    const QIODevice::OpenMode modo =
        ehArquivo() ? QIODevice::WriteOnly
                    : QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly;
    if (!teste.open(modo)) {
        if (!ehArquivo()) {
            throw EPosPrinterException(QString("Porta %1 não acessível").arg(porta));
        }
        throw EPosPrinterException(teste.errorString() + ": " + arquivo_);
    }
}

void TPosDeviceLPT::EnviaString(const QByteArray& bytes) {
    QFile f(arquivo_);
    QIODevice::OpenMode modo = QIODevice::WriteOnly;
    if (!ehArquivo()) {
        modo |= QIODevice::Append | QIODevice::ExistingOnly;
    } else if (f.exists()) {
        modo |= QIODevice::Append;
    }
    if (!f.open(modo)) {
        throw EPosPrinterException(f.errorString() + ": " + arquivo_);
    }
    EscreveEmPedacos(
        bytes, Dispositivo.SendBytesCount, Dispositivo.SendBytesInterval,
        [&f](const QByteArray& pedaco) { return f.write(pedaco); }, porta_);
    f.flush();
    f.close();
}
