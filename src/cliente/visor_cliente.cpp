/*
 * Turns a sale moment into the pole display's lines and command bytes and writes them from a
 * thread of its own. Mostra only replaces one pending slot under the lock and signals. The thread
 * takes that slot, opens the port on first use or after a failure, writes the bytes and reports
 * changes between away and back to the application object's thread through AoMudarEstado, where
 * the shared vivo_ flag stops the callback once this object is gone. After a failed write it
 * closes the port, puts the moment back unless a newer one came, and pauses half a second.
 */
#include "visor_cliente.h"

#include "posprinter/portas/pos_device.h"
#include "valores/formato_numero.h"
#include "valores/texto.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace {

QString reais(Dinheiro valor) {
    return FormatFloat("##,##0.00", valor.ParaDouble());
}

// What the display can show: no accents, printable ASCII, cut to the columns.
QString texto(const QString& t, int colunas) {
    QString limpo;
    for (const QChar c : RetiraAcentuacao(t)) {
        // Filtering comes after accents are removed, and trimming comes after filtering, so "
        // AGUA 500ML " shows as "AGUA 500ML".
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            limpo += c;
        }
    }
    return limpo.trimmed().left(colunas);
}

// `esquerda` and `direita` on one line: the right one aligned to the last column.
QString comValorADireita(const QString& esquerda, const QString& direita, int colunas) {
    const QString d = texto(direita, colunas);
    // The right text takes its room first, and the left gets what is left minus one column, so a
    // space always separates them. On 20 columns, a 6-character value leaves 13 for the left text,
    // and padding fills the gap to exactly 20. A right text longer than the line is cut to the
    // columns and the left one vanishes.
    const QString e = texto(esquerda, std::max(0, colunas - static_cast<int>(d.size()) - 1));
    return e + QString(colunas - e.size() - d.size(), u' ') + d;
}

}  // namespace

QStringList VisorCliente::Linhas(const MomentoDaVenda& m, int colunas) {
    using T = MomentoDaVenda::Tipo;
    switch (m.tipo) {
        case T::Livre:
            return {texto(m.loja, colunas), texto(QStringLiteral("CAIXA LIVRE"), colunas)};
        case T::Fechado:
            return {texto(m.loja, colunas), texto(QStringLiteral("CAIXA FECHADO"), colunas)};
        case T::Item:
            return {texto(m.descricao, colunas),
                    comValorADireita(m.quantidade + QStringLiteral(" x ") + reais(m.preco),
                                     reais(m.valor), colunas)};
        case T::Cancelado:
            return {texto(QStringLiteral("CANCELADO"), colunas), texto(m.descricao, colunas)};
        case T::Total:
            return {texto(QStringLiteral("TOTAL"), colunas),
                    comValorADireita(QString(), reais(m.total), colunas)};
        case T::Pagamento:
            // Change shows only when it is above zero; otherwise the amount due after the discount
            // shows.
            if (m.troco > Dinheiro()) {
                return {texto(QStringLiteral("TROCO"), colunas),
                        comValorADireita(QString(), reais(m.troco), colunas)};
            }
            return {texto(QStringLiteral("TOTAL"), colunas),
                    comValorADireita(QString(), reais(m.total - m.desconto), colunas)};
        case T::Pix:
            return {texto(QStringLiteral("PIX"), colunas),
                    comValorADireita(QString(), reais(m.valor), colunas)};
        // The change shows here even when it is zero.
        case T::Obrigado:
            return {texto(QStringLiteral("TROCO"), colunas),
                    comValorADireita(QString(), reais(m.troco), colunas)};
    }
    // Every listed Tipo returns above. Any other value gives no lines, so the display is only
    // cleared.
    return {};
}

QByteArray VisorCliente::Bytes(const MomentoDaVenda& momento, int colunas, int linhas,
                               bool inicializa) {
    QByteArray b;
    if (inicializa) {
        // Sent only on the first write after the port opens, so every reopening after a failure
        // reinitialises the display.
        b += QByteArray::fromHex("1b40");  // initialise
        b += QByteArray::fromHex("1f01");  // overwrite mode
    }
    b += '\x0c';  // clear
    const QStringList texto = Linhas(momento, colunas);
    // Each case of Linhas gives two lines, so a one-line display shows only the first.
    for (int y = 0; y < std::min<int>(linhas, texto.size()); ++y) {
        b += '\x1f';
        b += '\x24';
        b += static_cast<char>(1);      // column 1
        b += static_cast<char>(y + 1);  // line y
        // The text is printable ASCII by then (texto and spaces), so Latin-1 loses nothing.
        b += texto.at(y).toLatin1();
    }
    return b;
}

VisorCliente::VisorCliente(Configuracao configuracao)
    : configuracao_(std::move(configuracao)), vivo_(std::make_shared<bool>(true)) {
    // A QThread, so that the ports' Qt objects (a serial port's notifiers) live where they can.
    linha_.reset(QThread::create([this] { trabalha(); }));
    linha_->start();
}

VisorCliente::~VisorCliente() {
    *vivo_ = false;
    {
        std::lock_guard trava(trava_);
        fim_ = true;
    }
    aviso_.notify_all();
    // When a last moment is pending, this waits for that write, up to the port's time limit.
    linha_->wait();
}

void VisorCliente::Mostra(const MomentoDaVenda& momento) {
    {
        std::lock_guard trava(trava_);
        proximo_ = momento;  // an older one not yet shown is no longer worth showing
    }
    aviso_.notify_all();
}

void VisorCliente::trabalha() {
    // Built on this thread, so its Qt objects live here.
    TPosDevice porta;
    bool ativa = false;
    bool fora = false;  // said to be off
    // Read once. With no application object, state changes are only logged.
    QObject* dono = QCoreApplication::instance();
    const std::shared_ptr<bool> vivo = vivo_;
    auto diz = [this, dono, vivo](const QString& mensagem) {
        if (!dono) {
            return;
        }
        QMetaObject::invokeMethod(dono, [this, vivo, mensagem] {
            if (*vivo && AoMudarEstado) {
                AoMudarEstado(mensagem);
            }
        });
    };
    for (;;) {
        MomentoDaVenda momento;
        bool ultimo = false;  // the register is leaving: this moment is shown once, then the end
        {
            std::unique_lock trava(trava_);
            aviso_.wait(trava, [this] { return fim_ || proximo_.has_value(); });
            // The thread ends only when fim_ is set and nothing is pending. A moment pending at
            // the end is written once and marked ultimo.
            if (!proximo_) {
                return;
            }
            ultimo = fim_;
            momento = *proximo_;
            proximo_.reset();
        }
        try {
            bool inicializa = false;
            // The port is configured and opened lazily. ativa turns false after a failure, so the
            // next try reopens it with initialisation.
            if (!ativa) {
                porta.SetPorta(configuracao_.porta);
                if (!configuracao_.parametros.isEmpty()) {
                    porta.SetParamsString(configuracao_.parametros);
                }
                porta.SetTimeOutMilissegundos(configuracao_.tempoLimiteMs);
                porta.Ativar();
                ativa = inicializa = true;
            }
            porta.EnviaString(
                Bytes(momento, configuracao_.colunas, configuracao_.linhas, inicializa));
            // Back is reported only after a successful write that follows a reported absence.
            if (fora) {
                fora = false;
                qInfo("Visor do cliente em %s de volta", qUtf8Printable(configuracao_.porta));
                diz(QString());
            }
            if (ultimo) {
                return;
            }
        } catch (const std::exception& e) {
            // A failure of the last moment is neither reported nor retried.
            if (ultimo) {
                return;
            }
            if (ativa) {
                try {
                    // An error on closing is ignored, so the retry still happens.
                    porta.Desativar();
                } catch (const std::exception&) {
                }
                ativa = false;
            }
            if (!fora) {
                fora = true;
                qWarning("Visor do cliente em %s sem resposta: %s",
                         qUtf8Printable(configuracao_.porta), e.what());
                diz(QStringLiteral("Visor do cliente sem resposta (%1)").arg(configuracao_.porta));
            }
            // Tried again after a pause with the newest moment (this one, unless the window
            // has handed a newer one). The pause holds no lock: the window never waits for it.
            std::unique_lock trava(trava_);
            // A newer moment from Mostra takes this one's place.
            if (!proximo_) {
                proximo_ = momento;
            }
            // The predicate tests fim_ only, so a Mostra during the pause wakes the wait without
            // ending it. Only the end cuts the half second short.
            aviso_.wait_for(trava, std::chrono::milliseconds(500), [this] { return fim_; });
            if (fim_) {
                return;  // the register left with the display away
            }
        }
    }
}
