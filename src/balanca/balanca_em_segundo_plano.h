#pragma once

#include "balanca.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

// The scale read off the window's thread. A reading asked by the till is waited for at most the
// scale's time, the window's painting going on meanwhile (not its keys). A scale that does not
// answer, or answers what is not a weight, is said once (AoMudarEstado, on the thread that made
// this object) and from then on costs the till nothing: a reading answers at once with the
// failure while the scale's thread tries it again every two seconds, until it answers and is
// said to be back.
class BalancaEmSegundoPlano {
public:
    explicit BalancaEmSegundoPlano(Balanca::Configuracao configuracao);
    ~BalancaEmSegundoPlano();
    BalancaEmSegundoPlano(const BalancaEmSegundoPlano&) = delete;
    BalancaEmSegundoPlano& operator=(const BalancaEmSegundoPlano&) = delete;

    LeituraBalanca Le();
    const QString& Porta() const { return configuracao_.porta; }

    // The scale went away (the message for the status line) or came back (empty).
    std::function<void(const QString& mensagem)> AoMudarEstado;

private:
    void trabalha();
    void anota(const LeituraBalanca& leitura);

    Balanca::Configuracao configuracao_;
    std::mutex trava_;
    std::condition_variable aviso_;
    bool fim_ = false;
    long pedidos_ = 0;    // readings asked by the till
    long atendidos_ = 0;  // readings done
    LeituraBalanca ultima_;
    bool fora_ = false;  // said to be away
    std::unique_ptr<QThread> linha_;
    std::shared_ptr<bool> vivo_;
};
