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

// Writes in pieces of `tamanhoPedaco` bytes (0: all at once), pausing `intervaloMs` after each.
// `escreve` returns the bytes written (0 or less: a failure); ten failures in a row raise
// "Erro ao enviar dados para a porta: %s".
void EscreveEmPedacos(const QByteArray& bytes, int tamanhoPedaco, int intervaloMs,
                      const std::function<qint64(const QByteArray&)>& escreve,
                      const QString& porta);
