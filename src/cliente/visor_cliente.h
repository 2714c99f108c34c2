#pragma once

#include "lado_do_cliente.h"

#include <QByteArray>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

// The pole display facing the customer (2 x 20 characters by default) on a serial, USB, network
// or file port, in the same forms as the receipt printer's port. Its commands are the set these
// displays share: initialise (1B 40), overwrite mode (1F 01), clear (0C), cursor to column x and
// line y (1F 24 x y); text without accents, cut to the columns.
//
// The till never waits for it: a moment is handed to the display's own thread, which writes only
// the newest one (a display that hangs holds nothing up and builds no queue); a display that is
// off or unplugged is said once (AoMudarEstado, on the thread that created this object) and
// brought up to date when it answers again; while it is away, it is tried every half second
// without holding what the window hands it. Destroying the object shows the moment handed last
// (the closed register) once, within the port's time limit, unless the display is away.
class VisorCliente : public VistaDoCliente {
public:
    struct Configuracao {
        QString porta;       // as the printer's: "/dev/ttyUSB0", "TCP:host:port", "FILE:path"...
        QString parametros;  // a serial port's, as the printer's ("9600,8,N,1,...")
        int colunas = 20;
        int linhas = 2;
        int tempoLimiteMs = 2000;
    };
    explicit VisorCliente(Configuracao configuracao);
    ~VisorCliente() override;
    VisorCliente(const VisorCliente&) = delete;
    VisorCliente& operator=(const VisorCliente&) = delete;

    void Mostra(const MomentoDaVenda& momento) override;

    // The display's lines for a moment.
    static QStringList Linhas(const MomentoDaVenda& momento, int colunas);
    // The bytes that show a moment (with the initialisation first when `inicializa`).
    static QByteArray Bytes(const MomentoDaVenda& momento, int colunas, int linhas,
                            bool inicializa);

    // The display went away (a message for the status line) or came back (empty).
    std::function<void(const QString& mensagem)> AoMudarEstado;

private:
    void trabalha();

    Configuracao configuracao_;
    std::mutex trava_;
    std::condition_variable aviso_;
    std::optional<MomentoDaVenda> proximo_;
    bool fim_ = false;
    std::unique_ptr<QThread> linha_;
    std::shared_ptr<bool> vivo_;  // whether this object still exists for the thread's messages
};
