#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <atomic>
#include <mutex>
#include <thread>

// The answers of a fake printer: the requests it knows and what it replies to each.
class RespostasImpressora {
public:
    void Responde(const QByteArray& pedido, const QByteArray& resposta);
    // Each time `pedido` comes, the next of `respostas` (the last one again once they are all
    // given); an empty answer is silence. A checkout scale asked again and again.
    void RespondeEmSequencia(const QByteArray& pedido, const QList<QByteArray>& respostas);
    // Records the bytes that arrived and returns the replies to the requests among them.
    QByteArray Recebe(const QByteArray& bytes);
    QByteArray Recebido();
    void LimpaRecebido();

private:
    std::mutex trava_;
    QMap<QByteArray, QByteArray> respostas_;
    QMap<QByteArray, QList<QByteArray>> sequencias_;
    QByteArray recebido_;
    QByteArray pendente_;
};

// A network receipt printer on loopback, in a thread of its own: it records every byte it
// receives and answers the requests it was given (DLE EOT status, GS I information).
class ImpressoraTcpFalsa {
public:
    ImpressoraTcpFalsa();
    ~ImpressoraTcpFalsa();

    quint16 Porta() const { return porta_; }
    QString NomePorta() const { return QString("TCP:127.0.0.1:%1").arg(porta_); }
    // When these bytes arrive, answer with those.
    void Responde(const QByteArray& pedido, const QByteArray& resposta) {
        respostas_.Responde(pedido, resposta);
    }
    void RespondeEmSequencia(const QByteArray& pedido, const QList<QByteArray>& respostas) {
        respostas_.RespondeEmSequencia(pedido, respostas);
    }
    // Everything received so far (waits a moment for bytes still on their way).
    QByteArray Recebido(int esperaMs = 200);
    void LimpaRecebido() { respostas_.LimpaRecebido(); }

private:
    void atende();
    int servidor_ = -1;
    quint16 porta_ = 0;
    std::atomic<bool> parar_{false};
    RespostasImpressora respostas_;
    std::thread linha_;
};
