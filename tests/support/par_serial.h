#pragma once

#include "impressora_tcp_falsa.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Two connected pseudo-terminals made by socat: the driver opens one end as its serial port,
// a fake printer answers on the other in a thread of its own.
class ParSerial {
public:
    ParSerial();
    ~ParSerial();
    bool Pronto() const { return !portaDriver_.isEmpty(); }
    // The driver's end, as a device name (/dev/pts/N).
    const QString& PortaDriver() const { return portaDriver_; }
    RespostasImpressora& Impressora() { return impressora_; }
    QByteArray Recebido(int esperaMs = 200);

private:
    void atende();
    QTemporaryDir pasta_;
    QProcess socat_;
    QString portaDriver_;
    int fdImpressora_ = -1;
    std::atomic<bool> parar_{false};
    RespostasImpressora impressora_;
    std::thread linha_;
};
