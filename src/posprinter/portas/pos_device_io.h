#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Reading and writing shared by the ports that talk to a printer.

// Reads as TPosDeviceClass::LeString describes. `recebe(ms)` waits up to ms for bytes and returns
// what came (empty when nothing). Running out of time raises "Tempo esgotado lendo a porta: %s",
// except when reading whatever arrives.
QByteArray LeComPrazo(const std::function<QByteArray(int)>& recebe, int timeOutMs, int numBytes,
                      int terminador, const QString& porta);

// The most a read of "whatever arrives" takes in, so a device that keeps talking cannot hold
// the register.
constexpr int kMaximoResposta = 4096;

// How a port takes bytes: `escreve` hands bytes to the port and returns how many it took (each
// of those is sent once; 0 or less: none taken); `esvazia(ms)` waits until the port has sent
// what it took, false when that did not happen in time. A port that writes synchronously needs
// no `esvazia`.
struct EscritaPorta {
    std::function<qint64(const QByteArray&)> escreve;
    std::function<bool(int ms)> esvazia;
};

// Writes in pieces of `tamanhoPedaco` bytes (0: all at once), pausing `intervaloMs` after each
// and keeping to `bytesPorSegundo` (0: no limit). A byte is never handed over twice: a piece
// taken in part goes on from where it stopped. Ten pieces in a row that take nothing, or a port
// that does not send what it took within `timeOutMs`, raise "Erro ao enviar dados para a
// porta: %s".
void EscreveEmPedacos(const QByteArray& bytes, int tamanhoPedaco, int intervaloMs,
                      const EscritaPorta& porta, const QString& nome, int timeOutMs = 0,
                      int bytesPorSegundo = 0);
