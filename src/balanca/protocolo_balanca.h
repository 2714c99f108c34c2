#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// What a checkout scale answered, as the register reads it.
struct LeituraBalanca {
    enum class Situacao {
        Estavel,      // a weight the till may use (zero included: the caller refuses it)
        Instavel,     // the weight still moving
        Sobrecarga,   // above the scale's capacity
        Negativo,     // below zero (the tare)
        Invalida,     // an answer that is not the protocol's: garbage, a partial answer
        SemResposta,  // nothing within the time
    };
    Situacao situacao = Situacao::SemResposta;
    int gramas = 0;
};

// A protocol of checkout scales: what asks for the weight and how its answer reads. The table
// below holds the ones the register speaks; a new one is a line there and a test.
struct ProtocoloBalanca {
    QString nome;       // as [Balanca] Protocolo= names it
    QByteArray pedido;  // what asks for the weight
    char terminador;    // the byte that ends an answer
    // The answer (up to and including the terminator) as a reading; anything but a whole,
    // well-formed answer is Invalida.
    std::function<LeituraBalanca(const QByteArray& resposta)> interpreta;
};

// The common protocol of Brazilian checkout scales, first: ENQ (05h) asks; STX (02h), five ASCII
// digits of the weight in grams ("01234" is 1,234 kg), ETX (03h) answer; "IIIII" an unstable
// weight, "SSSSS" an overload, "NNNNN" a negative one. "SEIS": the same with six digits.
const std::vector<ProtocoloBalanca>& ProtocolosBalanca();
// The protocol of that name (without case); the common one for an empty name; null when the
// register does not know it.
const ProtocoloBalanca* ProtocoloBalancaPorNome(const QString& nome);
