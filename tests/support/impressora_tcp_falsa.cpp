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

void ImpressoraTcpFalsa::Responde(const QByteArray& pedido, const QByteArray& resposta) {
    std::lock_guard<std::mutex> g(trava_);
    respostas_.insert(pedido, resposta);
}

QByteArray ImpressoraTcpFalsa::Recebido(int esperaMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(esperaMs));
    std::lock_guard<std::mutex> g(trava_);
    return recebido_;
}

void ImpressoraTcpFalsa::LimpaRecebido() {
    std::lock_guard<std::mutex> g(trava_);
    recebido_.clear();
}

void ImpressoraTcpFalsa::atende() {
    int cliente = -1;
    QByteArray pendente;
    while (!parar_) {
        pollfd p{cliente >= 0 ? cliente : servidor_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        if (cliente < 0) {
            cliente = ::accept(servidor_, nullptr, nullptr);
            continue;
        }
        char buffer[4096];
        const ssize_t lidos = ::read(cliente, buffer, sizeof buffer);
        if (lidos <= 0) {
            ::close(cliente);
            cliente = -1;
            pendente.clear();
            continue;
        }
        QByteArray resposta;
        {
            std::lock_guard<std::mutex> g(trava_);
            recebido_.append(buffer, lidos);
            pendente.append(buffer, lidos);
            // Answer every known request in the order it arrived.
            bool achou = true;
            while (achou) {
                achou = false;
                qsizetype primeiro = -1;
                QByteArray qual;
                for (auto it = respostas_.cbegin(); it != respostas_.cend(); ++it) {
                    const qsizetype i = pendente.indexOf(it.key());
                    if (i >= 0 && (primeiro < 0 || i < primeiro ||
                                   (i == primeiro && it.key().size() > qual.size()))) {
                        primeiro = i;
                        qual = it.key();
                    }
                }
                if (primeiro >= 0) {
                    resposta += respostas_.value(qual);
                    pendente.remove(0, primeiro + qual.size());
                    achou = true;
                }
            }
        }
        if (!resposta.isEmpty()) {
            ::write(cliente, resposta.constData(), resposta.size());
        }
    }
    if (cliente >= 0) {
        ::close(cliente);
    }
}
