/*
 * Runs the scale on a thread of its own that owns the Balanca. Le numbers its request under the
 * lock, wakes the thread and polls until the thread's count of answered requests reaches that
 * number or the scale's time plus a margin runs out, letting non-input events run meanwhile. The
 * thread sleeps until a request or the end arrives; while the scale is away it also wakes every
 * two seconds to try it. anota records only changes between away and back and posts each change to
 * the application object's thread, where the shared vivo_ flag stops the callback once this object
 * is gone.
 */
#include "balanca_em_segundo_plano.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>

namespace {

constexpr int kIntervaloFora = 2000;  // ms between tries of a scale that is away
constexpr int kFolga = 200;           // ms the till waits beyond the scale's time

// A weight that is unstable, overloaded or negative still proves the scale is there. Only silence
// or an answer that is not the protocol's marks it away.
bool respondeu(const LeituraBalanca& l) {
    using S = LeituraBalanca::Situacao;
    return l.situacao != S::SemResposta && l.situacao != S::Invalida;
}

}  // namespace

BalancaEmSegundoPlano::BalancaEmSegundoPlano(Balanca::Configuracao configuracao)
    : configuracao_(std::move(configuracao)), vivo_(std::make_shared<bool>(true)) {
    // The thread starts after configuracao_ and vivo_ are set, so trabalha sees them filled. The
    // Balanca is built inside the thread.
    linha_.reset(QThread::create([this] { trabalha(); }));
    linha_->start();
}

// vivo_ is cleared first, so a message already posted does nothing. fim_ is set under the lock so
// the wait's predicate sees it. A reading in progress is finished before the thread notices fim_,
// so wait() can last a whole reading.
BalancaEmSegundoPlano::~BalancaEmSegundoPlano() {
    *vivo_ = false;
    {
        std::lock_guard trava(trava_);
        fim_ = true;
    }
    aviso_.notify_all();
    linha_->wait();
}

LeituraBalanca BalancaEmSegundoPlano::Le() {
    long pedido = 0;
    {
        std::lock_guard trava(trava_);
        // ultima_ here is the failing reading that set fora_.
        if (fora_) {
            aviso_.notify_all();
            return ultima_;  // away: said once, never waited for again until it is back
        }
        // One reading serves every request counted before it starts. If a request arrives while a
        // reading runs (pedidos_ 3, feitos 2), that reading sets atendidos_ to 2, so the caller
        // waits for the next one and never gets a weight read before it asked.
        pedido = ++pedidos_;
    }
    aviso_.notify_all();
    // With tempoMs 1000, the till waits at most 1200 ms.
    QDeadlineTimer prazo(configuracao_.tempoMs + kFolga);
    for (;;) {
        {
            std::lock_guard trava(trava_);
            if (atendidos_ >= pedido) {
                return ultima_;
            }
        }
        // A timeout leaves fora_ as it is. The thread's reading still lands in ultima_ and anota
        // later, and the next call asks for a fresh one.
        if (prazo.hasExpired()) {
            return {LeituraBalanca::Situacao::SemResposta, 0};
        }
        // Painting and timers keep running, but keyboard and mouse do not. Without an application
        // object, the call only sleeps.
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        }
        QThread::msleep(5);
    }
}

void BalancaEmSegundoPlano::trabalha() {
    Balanca balanca(configuracao_);
    long feitos = 0;
    for (;;) {
        bool tenta = false;
        {
            std::unique_lock trava(trava_);
            // The lambda is rebuilt on each pass, so it compares against the current feitos.
            const auto chegou = [this, feitos] { return fim_ || pedidos_ > feitos; };
            if (fora_) {
                aviso_.wait_for(trava, std::chrono::milliseconds(kIntervaloFora), chegou);
                // tenta is set even when the two-second wait times out: that timeout is the retry
                // of an absent scale.
                tenta = true;  // a till's reading, or the next try of a scale away
            } else {
                aviso_.wait(trava, chegou);
            }
            if (fim_) {
                return;
            }
            tenta = tenta || pedidos_ > feitos;
            feitos = pedidos_;
        }
        if (tenta) {
            // The reading runs outside the lock, so Le can keep polling and the destructor can set
            // fim_.
            const LeituraBalanca leitura = balanca.Le();
            std::lock_guard trava(trava_);
            ultima_ = leitura;
            // feitos, not pedidos_: requests that arrived during the reading stay pending and wake
            // the next pass.
            atendidos_ = feitos;
            anota(leitura);
        }
    }
}

// Away or back, said once (under the lock; the message goes to the owner's thread).
void BalancaEmSegundoPlano::anota(const LeituraBalanca& leitura) {
    // Called only from trabalha, with trava_ held.
    const bool agoraFora = !respondeu(leitura);
    if (agoraFora == fora_) {
        return;
    }
    fora_ = agoraFora;
    const QString mensagem = agoraFora ? Balanca::Mensagem(leitura, configuracao_.porta) : QString();
    if (agoraFora) {
        qWarning("%s", qUtf8Printable(mensagem));
    } else {
        qInfo("Balança em %s de volta", qUtf8Printable(configuracao_.porta));
    }
    QObject* dono = QCoreApplication::instance();
    if (!dono) {
        return;
    }
    // The posted lambda holds its own copy of the flag, so it can test it after this object is
    // destroyed.
    const std::shared_ptr<bool> vivo = vivo_;
    QMetaObject::invokeMethod(dono, [this, vivo, mensagem] {
        if (*vivo && AoMudarEstado) {
            AoMudarEstado(mensagem);
        }
    });
}
