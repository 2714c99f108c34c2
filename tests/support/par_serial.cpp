/*
 * Creates a linked pair of pseudo-terminals with socat in a temporary folder, opens the printer's
 * end in raw mode and serves it from atende. That thread passes each read to RespostasImpressora
 * and writes back its replies. If the links never appear, the constructor stops early and leaves
 * PortaDriver empty with no thread started.
 */
#include "par_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <chrono>

ParSerial::ParSerial() {
    const QString a = pasta_.filePath("ttyV0"), b = pasta_.filePath("ttyV1");
    socat_.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
    // Waits up to 100 × 20 ms, about 2 s, for socat to create both links.
    for (int i = 0; i < 100 && !(QFileInfo::exists(a) && QFileInfo::exists(b)); ++i) {
        QThread::msleep(20);
    }
    if (!QFileInfo::exists(a) || !QFileInfo::exists(b)) {
        return;
    }
    // The link is resolved to the real device so the driver gets its /dev/pts name.
    portaDriver_ = QFileInfo(a).canonicalFilePath();
    fdImpressora_ =
        ::open(QFile::encodeName(QFileInfo(b).canonicalFilePath()).constData(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(fdImpressora_, &t);
    cfmakeraw(&t);
    tcsetattr(fdImpressora_, TCSANOW, &t);
    linha_ = std::thread([this] { atende(); });
}

ParSerial::~ParSerial() {
    parar_ = true;
    // No thread exists when the constructor returned early.
    if (linha_.joinable()) {
        linha_.join();
    }
    if (fdImpressora_ >= 0) {
        ::close(fdImpressora_);
    }
    socat_.terminate();
    socat_.waitForFinished(2000);
}

QByteArray ParSerial::Recebido(int esperaMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(esperaMs));
    return impressora_.Recebido();
}

void ParSerial::atende() {
    while (!parar_) {
        pollfd p{fdImpressora_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t lidos = ::read(fdImpressora_, buffer, sizeof buffer);
        if (lidos <= 0) {
            continue;
        }
        const QByteArray resposta = impressora_.Recebe(QByteArray(buffer, lidos));
        if (!resposta.isEmpty()) {
            ::write(fdImpressora_, resposta.constData(), resposta.size());
        }
    }
}
