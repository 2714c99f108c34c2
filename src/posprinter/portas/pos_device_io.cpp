/*
 * Holds the two loops the ports share. LeComPrazo adds up what a receive callback returns until
 * the count, the terminator or the time runs out. EscreveEmPedacos passes slices to a write
 * callback, moves on by what was taken, retries what is refused and paces by interval and rate.
 */
#include "pos_device_io.h"

#include "posprinter/comum/pos_printer_exception.h"

#include <QElapsedTimer>
#include <QThread>

QByteArray LeComPrazo(const std::function<QByteArray(int)>& recebe, int timeOutMs, int numBytes,
                      int terminador, const QString& porta) {
    QByteArray lido;
    QElapsedTimer relogio;
    relogio.start();
    // The three forms of LeString: a byte count wins over a terminator, and neither means
    // "whatever arrives".
    const bool ateTerminador = numBytes < 1 && terminador >= 0;
    const bool qualquerCoisa = numBytes < 1 && !ateTerminador;
    while (true) {
        // Bytes beyond the count are dropped: for numBytes 3 and 5 bytes received, the first 3 are
        // returned and the other 2 lost.
        if (numBytes >= 1 && lido.size() >= numBytes) {
            return lido.left(numBytes);
        }
        if (ateTerminador) {
            const qsizetype fim = lido.indexOf(static_cast<char>(terminador));
            if (fim >= 0) {
                // The terminator and anything received after it are left out.
                return lido.left(fim);
            }
        }
        // One clock for the whole read, so many short receives never add up past the time-out.
        const int restante = timeOutMs - static_cast<int>(relogio.elapsed());
        if (restante <= 0) {
            break;
        }
        const QByteArray chegou = recebe(restante);
        lido += chegou;
        if (qualquerCoisa && !chegou.isEmpty()) {
            // What arrives together is one reply: take what follows closely, then stop; never
            // past the caller's time-out or the size of a reply.
            while (lido.size() < kMaximoResposta) {
                const int resta = timeOutMs - static_cast<int>(relogio.elapsed());
                if (resta <= 0) {
                    break;
                }
                // Windows of 50 ms: the reply ends at the first gap of 50 ms with nothing new.
                const QByteArray mais = recebe(std::min(50, resta));
                if (mais.isEmpty()) {
                    break;
                }
                lido += mais;
            }
            return lido.left(kMaximoResposta);
        }
    }
    // When nothing came at all, or timeOutMs is 0 or less, this returns empty instead of raising.
    if (qualquerCoisa) {
        return lido;
    }
    throw EPosPrinterException(QStringLiteral("Tempo esgotado lendo a porta: %1").arg(porta));
}

void EscreveEmPedacos(const QByteArray& bytes, int tamanhoPedaco, int intervaloMs,
                      const EscritaPorta& porta, const QString& nome, int timeOutMs,
                      int bytesPorSegundo) {
    auto erro = [&nome] {
        return EPosPrinterException(
            QStringLiteral("Erro ao enviar dados para a porta: %1").arg(nome));
    };
    // With no piece size, the whole buffer is one piece.
    qsizetype passo = tamanhoPedaco > 0 ? tamanhoPedaco : bytes.size();
    if (bytesPorSegundo > 0 && tamanhoPedaco <= 0) {
        // A tenth of the rate, at least 1: 9600 bytes/s gives pieces of 960.
        passo = std::max(1, bytesPorSegundo / 10);  // a tenth of a second at a time
    }
    QElapsedTimer relogio;
    relogio.start();
    qsizetype posicao = 0;
    int falhas = 0;
    while (posicao < bytes.size()) {
        const qint64 tomados = porta.escreve(bytes.mid(posicao, passo));
        if (tomados <= 0) {
            // A success resets the count, so only ten refusals in a row (about 100 ms of pauses)
            // raise.
            if (++falhas >= 10) {
                throw erro();
            }
            QThread::msleep(10);
            continue;
        }
        falhas = 0;
        posicao += tomados;
        if (porta.esvazia && !porta.esvazia(std::max(timeOutMs, 1))) {
            throw erro();  // what was taken stays taken: it is never sent again
        }
        if (intervaloMs > 0) {
            QThread::msleep(static_cast<unsigned long>(intervaloMs));
        }
        if (bytesPorSegundo > 0) {
            // When this many bytes were due: 1920 bytes at 960/s are due at 2000 ms, so after 1500
            // ms it sleeps 500.
            const qint64 devido = posicao * 1000 / bytesPorSegundo;
            const qint64 passado = relogio.elapsed();
            if (devido > passado) {
                QThread::msleep(static_cast<unsigned long>(devido - passado));
            }
        }
    }
}
