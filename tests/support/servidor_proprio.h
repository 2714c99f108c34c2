#pragma once

#include "banco_teste.h"

#include <QTemporaryDir>

// A private MariaDB server of one test, which the test stops, freezes (as a network that drops
// packets looks) and starts again; reached through its socket, whose path stays the same.
class ServidorProprio {
public:
    ServidorProprio();
    // A server that speaks TLS with the ca.pem, servidor.pem and servidor.key of `pastaTls`.
    explicit ServidorProprio(const QString& pastaTls);
    ~ServidorProprio();
    ServidorProprio(const ServidorProprio&) = delete;
    ServidorProprio& operator=(const ServidorProprio&) = delete;

    const ServidorTeste& Dados() const { return dados_; }
    // Its loopback port (a new one at each start).
    int Porta() const;
    void Para();
    void Inicia();
    void Congela();
    void Descongela();

private:
    void executa(const QString& comando);
    qint64 pid() const;
    QTemporaryDir pasta_;
    ServidorTeste dados_;
    bool congelado_ = false;
};
