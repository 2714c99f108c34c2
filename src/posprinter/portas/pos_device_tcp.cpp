/*
 * Drives a network printer over a QTcpSocket. Endereco splits the name into host and port.
 * Conectar closes any earlier connection, records the name and time-out, connects within that
 * time-out and drops anything already received. Reads and writes pass socket lambdas to the same
 * chunked-write and timed-read helpers as the serial port.
 */
#include "pos_device_tcp.h"

#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/portas/erro_da_porta.h"
#include "posprinter/portas/pos_device_io.h"

#include <QElapsedTimer>

// Reads from the fifth character, past "TCP:". "TCP:printer" gives (printer, 9100) and
// "TCP:printer:9101" gives 9101. A port that is not a number, or is 0, also gives 9100. At most
// five characters of the port are read.
std::pair<QString, quint16> TPosDeviceTCP::Endereco(const QString& porta) {
    const QString resto = porta.mid(4);  // after "TCP:"
    const qsizetype doisPontos = resto.indexOf(u':');
    if (doisPontos < 0) {
        return {resto, 9100};
    }
    bool ok = false;
    const int numero = resto.mid(doisPontos + 1, 5).toInt(&ok);
    // A port beyond 65535 is no port: the printer's default, not a number wrapped around.
    return {resto.left(doisPontos),
            static_cast<quint16>(ok && numero > 0 && numero <= 65535 ? numero : 9100)};
}

void TPosDeviceTCP::Conectar(const QString& porta, int timeOutMs) {
    Desconectar(true);
    porta_ = porta;
    timeOutMs_ = timeOutMs;
    const auto [host, numero] = Endereco(porta);
    socket_.connectToHost(host, numero);
    if (!socket_.waitForConnected(timeOutMs)) {
        // The error text is taken before abort resets the socket.
        const QString erro = ErroDeRede(socket_.error());
        socket_.abort();
        throw EPosPrinterException(
            QString("Impressora %1:%2 não atende: %3").arg(host).arg(numero).arg(erro));
    }
    // Anything the printer sent on connecting is dropped before the first read.
    Limpar();
}

void TPosDeviceTCP::Desconectar(bool) {
    // Only a connected socket is flushed and closed gracefully, waiting at most the stored
    // time-out. abort then resets whatever state remains, including a connection still being made.
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        socket_.flush();
        socket_.disconnectFromHost();
        if (socket_.state() != QAbstractSocket::UnconnectedState) {
            socket_.waitForDisconnected(timeOutMs_);
        }
    }
    socket_.abort();
}

int TPosDeviceTCP::BytesParaLer() {
    socket_.waitForReadyRead(0);
    return static_cast<int>(socket_.bytesAvailable());
}

void TPosDeviceTCP::EnviaString(const QByteArray& bytes) {
    // A write on a socket that is not connected fails here and names the port.
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        throw EPosPrinterException(QString("Erro ao enviar dados para a porta: %1").arg(porta_));
    }
    EscritaPorta escrita;
    escrita.escreve = [this](const QByteArray& pedaco) { return socket_.write(pedaco); };
    // Reports true only if the socket's write buffer empties within ms in total.
    escrita.esvazia = [this](int ms) {
        QElapsedTimer relogio;
        relogio.start();
        while (socket_.bytesToWrite() > 0) {
            const int resta = ms - static_cast<int>(relogio.elapsed());
            if (resta <= 0 || !socket_.waitForBytesWritten(resta)) {
                return socket_.bytesToWrite() == 0;
            }
        }
        return true;
    };
    EscreveEmPedacos(bytes, Dispositivo.SendBytesCount, Dispositivo.SendBytesInterval, escrita,
                     porta_, timeOutMs_, Dispositivo.MaxBandwidth);
}

QByteArray TPosDeviceTCP::LeString(int timeOutMs, int numBytes, int terminador) {
    return LeComPrazo(
        [this](int ms) {
            // Buffered bytes are returned at once; only an empty buffer waits, up to ms.
            if (socket_.bytesAvailable() == 0) {
                socket_.waitForReadyRead(ms);
            }
            return socket_.readAll();
        },
        timeOutMs, numBytes, terminador, porta_);
}

void TPosDeviceTCP::Limpar() {
    // The zero wait pulls in bytes that have already arrived, so readAll discards them too.
    socket_.waitForReadyRead(0);
    socket_.readAll();
}
