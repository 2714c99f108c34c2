/*
 * A relay between a test's client and a local MySQL/MariaDB port. atende accepts one client,
 * connects to the server and stays in passa until either side closes. passa reads the server's
 * greeting, may clear its TLS capability bit, forwards it, and then copies bytes both ways,
 * recording the client's bytes under mutex_. Once marca_ shows up in a client block, the server's
 * next bytes end the client's side instead of being passed on.
 */
#include "rele_mysql.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>

namespace {

constexpr unsigned char kClienteSsl = 0x08;  // CLIENT_SSL (0x0800), high byte of the low word

int conecta(int porta) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(static_cast<uint16_t>(porta));
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// Reads exactly `tamanho` bytes across short reads, and returns false on end of stream or error.
bool leTudo(int s, char* destino, size_t tamanho) {
    while (tamanho > 0) {
        const ssize_t n = ::read(s, destino, tamanho);
        if (n <= 0) {
            return false;
        }
        destino += n;
        tamanho -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ReleMysql::ReleMysql(int portaDoServidor, bool tiraTls)
    : portaDoServidor_(portaDoServidor), tiraTls_(tiraTls) {
    // Bound with port zero so the kernel chooses it; getsockname reads it back.
    escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    ::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    ::listen(escuta_, 4);
    ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    porta_ = ntohs(endereco.sin_port);
    linha_ = std::thread([this] { atende(); });
}

ReleMysql::~ReleMysql() {
    parar_ = true;
    ::shutdown(escuta_, SHUT_RDWR);
    linha_.join();
    ::close(escuta_);
}

void ReleMysql::PerdeARespostaDe(const QByteArray& marca) {
    std::lock_guard trava(mutex_);
    marca_ = marca;
}

QByteArray ReleMysql::DoCliente() const {
    std::lock_guard trava(mutex_);
    return doCliente_;
}

void ReleMysql::atende() {
    while (!parar_) {
        pollfd p{escuta_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        const int cliente = ::accept(escuta_, nullptr, nullptr);
        if (cliente < 0) {
            continue;
        }
        // If the server cannot be reached, the client is closed at once.
        const int servidor = conecta(portaDoServidor_);
        if (servidor >= 0) {
            passa(cliente, servidor);
            ::close(servidor);
        }
        ::close(cliente);
    }
}

void ReleMysql::passa(int cliente, int servidor) {
    // The greeting: 3 bytes of length, 1 of sequence, then the protocol's version, the server's
    // version (ended by a zero), the connection's id (4), 8 bytes of the challenge, a filler,
    // and the low word of the capabilities.
    char cabecalho[4];
    if (!leTudo(servidor, cabecalho, 4)) {
        return;
    }
    // The three length bytes are little-endian, so 4A 00 00 gives 74.
    const size_t tamanho = static_cast<unsigned char>(cabecalho[0]) |
                           static_cast<unsigned char>(cabecalho[1]) << 8 |
                           static_cast<unsigned char>(cabecalho[2]) << 16;
    QByteArray saudacao(static_cast<qsizetype>(tamanho), '\0');
    if (!leTudo(servidor, saudacao.data(), tamanho)) {
        return;
    }
    const qsizetype fimDaVersao = saudacao.indexOf('\0', 1);
    // Skips the zero, the id (4), the challenge (8) and the filler (1): with a five-character
    // version after the protocol byte, the zero is at 6 and the capability word sits at 20 and 21.
    const qsizetype capacidades = fimDaVersao + 1 + 4 + 8 + 1;
    if (tiraTls_ && fimDaVersao > 0 && capacidades + 1 < saudacao.size()) {
        // In that example byte 21 is the high byte of the low word, which holds CLIENT_SSL's bit.
        saudacao[capacidades + 1] = static_cast<char>(saudacao[capacidades + 1] & ~kClienteSsl);
    }
    ::write(cliente, cabecalho, 4);
    ::write(cliente, saudacao.constData(), static_cast<size_t>(saudacao.size()));
    pollfd lados[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
    char bloco[16384];
    bool perde = false;
    while (!parar_) {
        if (::poll(lados, 2, 100) < 0) {
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if ((lados[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            const ssize_t n = ::read(lados[i].fd, bloco, sizeof bloco);
            if (n <= 0) {
                return;
            }
            if (i == 0) {
                std::lock_guard trava(mutex_);
                doCliente_.append(bloco, n);
                // Matching is done per read block, and marca_ is cleared so only one reply is
                // lost; these client bytes still go on to the server below.
                if (!marca_.isEmpty() && QByteArray(bloco, n).contains(marca_)) {
                    marca_.clear();
                    perde = true;
                }
            } else if (perde) {
                ::shutdown(cliente, SHUT_RDWR);
                while (::poll(&lados[1], 1, 1000) > 0 &&
                       ::read(servidor, bloco, sizeof bloco) > 0) {
                }
                return;
            }
            ::write(lados[1 - i].fd, bloco, static_cast<size_t>(n));
        }
    }
}
