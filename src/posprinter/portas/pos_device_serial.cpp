/*
 * Drives a serial printer port through QSerialPort. It maps register-style names to device paths,
 * lists openable ports, applies the device's serial settings, and reads and writes with time-outs.
 * Conectar closes any earlier port, records the name and time-out that later writes use, opens the
 * port, applies Reconfigurar and flushes both buffers. Reads and writes hand port-specific lambdas
 * to the shared chunked-write and timed-read helpers.
 */
#include "pos_device_serial.h"

#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/portas/erro_da_porta.h"
#include "posprinter/portas/pos_device_io.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QThread>

// The Windows-style prefix is stripped first, then COMn becomes /dev/ttyS(n-1): "\\.\COM3" and
// "COM3" both give "/dev/ttyS2". Any other name, such as /dev/ttyUSB0, comes back unchanged.
QString TPosDeviceSerial::NomeDoSistema(const QString& porta) {
    QString nome = porta;
    if (nome.startsWith("\\\\.\\")) {
        nome = nome.mid(4);
    }
    static const QRegularExpression com("^COM(\\d+)$", QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(nome);
    if (m.hasMatch()) {
        return "/dev/ttyS" + QString::number(m.captured(1).toInt() - 1);
    }
    return nome;
}

// Reverses NomeDoSistema: ttyS2 is listed as COM3, and a ttyS whose COM number exceeds ultimaPorta
// is skipped, so with 64 ttyS64 (COM65) is left out. Other ports keep their full system path.
void TPosDeviceSerial::AcharPortas(QStringList& lista, int ultimaPorta) {
    static const QRegularExpression ttyS("^ttyS(\\d+)$");
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        QString nome = info.systemLocation();
        const auto m = ttyS.match(info.portName());
        if (m.hasMatch()) {
            const int numero = m.captured(1).toInt() + 1;
            if (numero > ultimaPorta) {
                continue;
            }
            nome = "COM" + QString::number(numero);
        }
        // Ports in use or missing are left out, as a port the register could not open.
        QSerialPort teste(info);
        if (teste.open(QIODevice::ReadWrite)) {
            teste.close();
            lista << nome;
        }
    }
}

// A closed port is left alone, which is why Conectar calls this again after opening. Both lookup
// arrays follow the declaration order of TPosSerialParity and TPosSerialStop, so each enum value
// indexes its Qt counterpart.
void TPosDeviceSerial::Reconfigurar() {
    if (!serial_.isOpen()) {
        return;
    }
    const TPosConfigDispositivo& d = Dispositivo;
    serial_.setBaudRate(d.Baud());
    serial_.setDataBits(static_cast<QSerialPort::DataBits>(d.Data()));
    static const QSerialPort::Parity paridades[] = {
        QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity,
        QSerialPort::MarkParity, QSerialPort::SpaceParity};
    serial_.setParity(paridades[static_cast<int>(d.Parity())]);
    static const QSerialPort::StopBits paradas[] = {
        QSerialPort::OneStop, QSerialPort::OneAndHalfStop, QSerialPort::TwoStop};
    serial_.setStopBits(paradas[static_cast<int>(d.Stop())]);
    // Hardware handshakes also raise the output line (RTS or DTR) that pairs with the input
    // EmLinha waits on. Qt has no DTR/DSR flow mode, so that case sets none.
    switch (d.HandShake()) {
        case TPosHandShake::hsXON_XOFF:
            serial_.setFlowControl(QSerialPort::SoftwareControl);
            break;
        case TPosHandShake::hsRTS_CTS:
            serial_.setFlowControl(QSerialPort::HardwareControl);
            serial_.setRequestToSend(true);
            break;
        case TPosHandShake::hsDTR_DSR:
            serial_.setFlowControl(QSerialPort::NoFlowControl);
            serial_.setDataTerminalReady(true);
            break;
        case TPosHandShake::hsNenhum:
            serial_.setFlowControl(QSerialPort::NoFlowControl);
            break;
    }
}

void TPosDeviceSerial::Conectar(const QString& porta, int timeOutMs) {
    Desconectar(true);
    porta_ = porta;
    timeOutMs_ = timeOutMs;
    serial_.setPortName(NomeDoSistema(porta));
    if (!serial_.open(QIODevice::ReadWrite)) {
        // The error is read before close, so the message reports why open failed.
        const auto erro = serial_.error();
        serial_.close();
        if (erro == QSerialPort::DeviceNotFoundError) {
            throw EPosPrinterException(QString("Porta %1 não encontrada").arg(porta));
        }
        throw EPosPrinterException(QString("Porta %1: %2").arg(porta, ErroDaPortaSerial(erro)));
    }
    Reconfigurar();
    // Drops anything left in either buffer from before this connection.
    serial_.clear();
}

void TPosDeviceSerial::Desconectar(bool) {
    if (serial_.isOpen()) {
        serial_.close();
    }
}

// Only RTS/CTS and DTR/DSR have an input line to watch; any other handshake counts as online at
// once. The line is polled every 10 ms until the time-out, and the do-while checks it once even
// when timeOutMs is 0.
bool TPosDeviceSerial::EmLinha(int timeOutMs) {
    const TPosHandShake h = Dispositivo.HandShake();
    if (h != TPosHandShake::hsRTS_CTS && h != TPosHandShake::hsDTR_DSR) {
        return true;
    }
    const auto sinal = h == TPosHandShake::hsRTS_CTS ? QSerialPort::ClearToSendSignal
                                                     : QSerialPort::DataSetReadySignal;
    QElapsedTimer relogio;
    relogio.start();
    do {
        if (serial_.pinoutSignals() & sinal) {
            return true;
        }
        QThread::msleep(10);
    } while (relogio.elapsed() < timeOutMs);
    return false;
}

int TPosDeviceSerial::BytesParaLer() {
    // A zero wait lets Qt move bytes the driver already holds into its buffer without blocking, so
    // the count includes them.
    serial_.waitForReadyRead(0);
    return static_cast<int>(serial_.bytesAvailable());
}

void TPosDeviceSerial::EnviaString(const QByteArray& bytes) {
    EscritaPorta escrita;
    escrita.escreve = [this](const QByteArray& pedaco) { return serial_.write(pedaco); };
    // Reports true only if the write buffer empties within ms in total.
    escrita.esvazia = [this](int ms) {
        QElapsedTimer relogio;
        relogio.start();
        while (serial_.bytesToWrite() > 0) {
            const int resta = ms - static_cast<int>(relogio.elapsed());
            if (resta <= 0 || !serial_.waitForBytesWritten(resta)) {
                return serial_.bytesToWrite() == 0;
            }
        }
        return true;
    };
    EscreveEmPedacos(bytes, Dispositivo.SendBytesCount, Dispositivo.SendBytesInterval, escrita,
                     porta_, timeOutMs_, Dispositivo.MaxBandwidth);
}

QByteArray TPosDeviceSerial::LeString(int timeOutMs, int numBytes, int terminador) {
    return LeComPrazo(
        [this](int ms) {
            // Buffered bytes are returned at once; only an empty buffer waits, up to ms.
            if (serial_.bytesAvailable() == 0) {
                serial_.waitForReadyRead(ms);
            }
            return serial_.readAll();
        },
        timeOutMs, numBytes, terminador, porta_);
}

// Only what came in is thrown away: bytes still on their way to the printer (a receipt's tail
// before a status read) are kept.
void TPosDeviceSerial::Limpar() {
    // The zero wait pulls pending driver bytes into Qt's buffer so that readAll drops them as
    // well.
    serial_.waitForReadyRead(0);
    serial_.readAll();
    serial_.clear(QSerialPort::Input);
}
