#pragma once

#include "posprinter/pos_printer.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>

// Bytes written out in hexadecimal in a test: H("1B 61 01").
QByteArray H(const char* hex);
// Bytes as hexadecimal, for failure messages.
std::string EmHex(const QByteArray& bytes);

// The driver's message of what `f` throws; "(no error)" when it throws nothing.
QString MensagemDoDriver(const std::function<void()>& f);

// A printer on the do-nothing port whose sends are captured instead of written.
struct ImpressoraTeste {
    explicit ImpressoraTeste(TPosPrinterModelo modelo = TPosPrinterModelo::ppEscPosEpson,
                             bool jaInicializada = true);
    // One job of these lines with the defaults of Imprimir; the bytes of every send, joined.
    QByteArray Imprime(const QStringList& linhas);
    QByteArray Enviado();  // what was sent since the last call

    TPosPrinter p;
    QList<QByteArray> enviados;
};
