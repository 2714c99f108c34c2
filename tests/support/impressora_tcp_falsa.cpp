/*
 * A fake network printer. The constructor listens on a loopback port the kernel chooses and starts
 * atende, which serves one client at a time and hands each block it reads to RespostasImpressora.
 * That object is shared with test threads under its mutex: it keeps every received byte, finds the
 * known requests among the bytes not yet answered, returns their replies and moves a sequence on
 * after each use. The destructor sets parar_ and joins, and the 20 ms poll lets the thread see the
 * flag.
 */
#include "impressora_tcp_falsa.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>

ImpressoraTcpFalsa::ImpressoraTcpFalsa() {
    servidor_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    ::setsockopt(servidor_, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    // The port is left at zero so bind picks a free one, which getsockname reads back below.
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(servidor_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    ::listen(servidor_, 4);
    socklen_t tamanho = sizeof endereco;
    ::getsockname(servidor_, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    porta_ = ntohs(endereco.sin_port);
    linha_ = std::thread([this] { atende(); });
}

ImpressoraTcpFalsa::~ImpressoraTcpFalsa() {
    parar_ = true;
    linha_.join();
    ::close(servidor_);
}

void RespostasImpressora::Responde(const QByteArray& pedido, const QByteArray& resposta) {
    std::lock_guard<std::mutex> g(trava_);
    respostas_.insert(pedido, resposta);
}

void RespostasImpressora::RespondeEmSequencia(const QByteArray& pedido,
                                              const QList<QByteArray>& respostas) {
    std::lock_guard<std::mutex> g(trava_);
    // The first reply is current at once; an empty list gives an empty reply, which means silence.
    respostas_.insert(pedido, respostas.value(0));
    sequencias_.insert(pedido, respostas);
}

QByteArray RespostasImpressora::Recebido() {
    std::lock_guard<std::mutex> g(trava_);
    return recebido_;
}

void RespostasImpressora::LimpaRecebido() {
    std::lock_guard<std::mutex> g(trava_);
    recebido_.clear();
}

QByteArray RespostasImpressora::Recebe(const QByteArray& bytes) {
    std::lock_guard<std::mutex> g(trava_);
    recebido_ += bytes;
    pendente_ += bytes;
    QByteArray resposta;
    // Answer every known request in the order it arrived.
    while (true) {
        qsizetype primeiro = -1;
        QByteArray qual;
        for (auto it = respostas_.cbegin(); it != respostas_.cend(); ++it) {
            const qsizetype i = pendente_.indexOf(it.key());
            // The earliest match wins, and at the same position the longer request wins: with "AB"
            // and "ABC" both known and "xABC" pending, both match at 1 and "ABC" is taken.
            if (i >= 0 && (primeiro < 0 || i < primeiro ||
                           (i == primeiro && it.key().size() > qual.size()))) {
                primeiro = i;
                qual = it.key();
            }
        }
        if (primeiro < 0) {
            return resposta;
        }
        resposta += respostas_.value(qual);
        // Drops the matched request and any bytes before it, so each request is answered once.
        pendente_.remove(0, primeiro + qual.size());
        // operator[] adds an empty list for a key set only by Responde, which the size test then
        // skips; the last reply of a sequence stays current.
        if (QList<QByteArray>& sequencia = sequencias_[qual]; sequencia.size() > 1) {
            sequencia.removeFirst();
            respostas_.insert(qual, sequencia.first());
        }
    }
}

QByteArray ImpressoraTcpFalsa::Recebido(int esperaMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(esperaMs));
    return respostas_.Recebido();
}

void ImpressoraTcpFalsa::atende() {
    int cliente = -1;
    while (!parar_) {
        pollfd p{cliente >= 0 ? cliente : servidor_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        // With no client yet, readable means a connection is waiting on the listening socket.
        if (cliente < 0) {
            cliente = ::accept(servidor_, nullptr, nullptr);
            continue;
        }
        char buffer[4096];
        const ssize_t lidos = ::read(cliente, buffer, sizeof buffer);
        if (lidos <= 0) {
            ::close(cliente);
            cliente = -1;
            continue;
        }
        const QByteArray resposta = respostas_.Recebe(QByteArray(buffer, lidos));
        if (!resposta.isEmpty()) {
            ::write(cliente, resposta.constData(), resposta.size());
        }
    }
    if (cliente >= 0) {
        ::close(cliente);
    }
}
