#pragma once

#include "protocolo_balanca.h"

#include <QString>

#include <memory>

class TPosDevice;

// A checkout scale on a port of the receipt printer's forms (a serial port with its parameters,
// "TCP:host:port", or "FILE:path", a file holding the scale's answer, for tests). Used on one
// thread only (its port's Qt objects live there).
class Balanca {
public:
    struct Configuracao {
        QString porta;
        QString parametros;  // a serial port's, as the printer's ("9600,8,N,1,...")
        QString protocolo;   // empty: the common one
        int tempoMs = 1000;  // how long a reading may take, unstable weights asked again
    };
    explicit Balanca(Configuracao configuracao);
    ~Balanca();
    Balanca(const Balanca&) = delete;
    Balanca& operator=(const Balanca&) = delete;

    // Asks for the weight and reads the answer within the time; an unstable weight is asked
    // again while the time lasts. A protocol the register does not know reads as Invalida.
    LeituraBalanca Le();

    // What the cashier is told of a reading that gives no weight to ring up (empty for a weight
    // above zero): "Balança: peso instável", "Balança sem resposta (/dev/ttyS0)"...
    static QString Mensagem(const LeituraBalanca& leitura, const QString& porta);
    // A weight as the till writes a quantity: kilos with three decimals ("1,234").
    static QString Quilos(int gramas);

private:
    LeituraBalanca leUmaVez(int tempoMs);
    void fecha();

    Configuracao configuracao_;
    const ProtocoloBalanca* protocolo_;
    std::unique_ptr<TPosDevice> porta_;
};
