/*
 * Timed reading and chunked writing shared by the ports. Each function is built on a callback that
 * does the actual I/O, so the loop logic does not depend on the kind of port.
 */
#include "pos_device_io.h"

#include "pos_printer_exception.h"

#include <QElapsedTimer>
#include <QThread>

QByteArray LeComPrazo(const std::function<QByteArray(int)>& recebe, int timeOutMs, int numBytes,
                      int terminador, const QString& porta) {
    QByteArray lido;
    QElapsedTimer relogio;
    relogio.start();
    // There are three modes. With numBytes of 1 or more it waits for that many bytes. Otherwise a
    // non-negative terminador waits for that byte. Otherwise any data at all counts as the reply.
    const bool ateTerminador = numBytes < 1 && terminador >= 0;
    const bool qualquerCoisa = numBytes < 1 && !ateTerminador;
    while (true) {
        if (numBytes >= 1 && lido.size() >= numBytes) {
            return lido.left(numBytes);
        }
        if (ateTerminador) {
            const qsizetype fim = lido.indexOf(static_cast<char>(terminador));
            if (fim >= 0) {
                return lido.left(fim);
            }
        }
        // The deadline covers the whole read: with timeOutMs 300 and 120 ms already spent, recebe
        // waits at most 180 ms.
        const int restante = timeOutMs - static_cast<int>(relogio.elapsed());
        if (restante <= 0) {
            break;
        }
        const QByteArray chegou = recebe(restante);
        lido += chegou;
        if (qualquerCoisa && !chegou.isEmpty()) {
            // What arrives together is one reply: take what follows closely, then stop.
            while (true) {
                const QByteArray mais = recebe(std::min(50, timeOutMs));
                if (mais.isEmpty()) {
                    return lido;
                }
                lido += mais;
            }
        }
    }
    if (qualquerCoisa) {
        return lido;
    }
    throw EPosPrinterException(QStringLiteral("Tempo esgotado lendo a porta: %1").arg(porta));
}

void EscreveEmPedacos(const QByteArray& bytes, int tamanhoPedaco, int intervaloMs,
                      const std::function<qint64(const QByteArray&)>& escreve,
                      const QString& porta) {
    // A piece size of 0 or less sends everything in one call.
    const qsizetype passo = tamanhoPedaco > 0 ? tamanhoPedaco : bytes.size();
    qsizetype posicao = 0;
    int falhas = 0;
    while (posicao < bytes.size()) {
        const qint64 escritos = escreve(bytes.mid(posicao, passo));
        // A failed write leaves posicao unchanged, so the same piece is retried. The counter
        // resets after any progress, so only ten failures in a row raise.
        if (escritos <= 0) {
            if (++falhas >= 10) {
                throw EPosPrinterException(
                    QStringLiteral("Erro ao enviar dados para a porta: %1").arg(porta));
            }
            continue;
        }
        falhas = 0;
        posicao += escritos;
        if (intervaloMs > 0) {
            QThread::msleep(static_cast<unsigned long>(intervaloMs));
        }
    }
}
