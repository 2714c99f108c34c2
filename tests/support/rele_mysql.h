#pragma once

#include <QByteArray>
#include <atomic>
#include <mutex>
#include <thread>

// A relay of a test's own between a client and a MySQL/MariaDB server on this machine, as
// someone in the middle of a shop's network: it passes every byte on, keeps what the client
// sent, and may strip TLS from the server's greeting (its capability bit), so that a client that
// does not insist would go on in clear. One connection at a time.
class ReleMysql {
public:
    ReleMysql(int portaDoServidor, bool tiraTls);
    ~ReleMysql();
    ReleMysql(const ReleMysql&) = delete;
    ReleMysql& operator=(const ReleMysql&) = delete;

    int Porta() const { return porta_; }
    // Every byte the clients sent towards the server so far.
    QByteArray DoCliente() const;
    // Once the client sends `marca`, the reply is lost: the client's side is closed at the
    // server's first byte, while the server's is read to its end, so the server does all it was
    // sent. Once; the client's next connection passes.
    void PerdeARespostaDe(const QByteArray& marca);

private:
    void atende();
    void passa(int cliente, int servidor);
    int portaDoServidor_;
    bool tiraTls_;
    int escuta_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    mutable std::mutex mutex_;
    QByteArray doCliente_;
    QByteArray marca_;
    std::thread linha_;
};
