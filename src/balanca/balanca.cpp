#include "balanca.h"

#include "posprinter/portas/pos_device.h"
#include "valores/formato_numero.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

constexpr int kMaiorResposta = 64;
constexpr int kPausaInstavel = 100;  // ms before asking an unstable scale again

}  // namespace

Balanca::Balanca(Configuracao configuracao)
    : configuracao_(std::move(configuracao)),
      protocolo_(ProtocoloBalancaPorNome(configuracao_.protocolo)) {}

Balanca::~Balanca() {
    fecha();
}

void Balanca::fecha() {
    if (porta_) {
        try {
            porta_->Desativar();
        } catch (const std::exception&) {
        }
        porta_.reset();
    }
}

LeituraBalanca Balanca::Le() {
    using S = LeituraBalanca::Situacao;
    if (!protocolo_) {
        return {S::Invalida, 0};
    }
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        const int resta = configuracao_.tempoMs - static_cast<int>(relogio.elapsed());
        const LeituraBalanca leitura = leUmaVez(std::max(1, resta));
        const int depois = configuracao_.tempoMs - static_cast<int>(relogio.elapsed());
        if (leitura.situacao != S::Instavel || depois <= kPausaInstavel) {
            return leitura;
        }
        QThread::msleep(kPausaInstavel);
    }
}

LeituraBalanca Balanca::leUmaVez(int tempoMs) {
    using S = LeituraBalanca::Situacao;
    const QString& porta = configuracao_.porta;
    if (porta.startsWith(QLatin1String("FILE:"), Qt::CaseInsensitive)) {
        QFile arquivo(porta.mid(5));
        if (!arquivo.open(QIODevice::ReadOnly)) {
            return {S::SemResposta, 0};
        }
        const QByteArray resposta = arquivo.read(kMaiorResposta);
        return resposta.isEmpty() ? LeituraBalanca{S::SemResposta, 0}
                                  : protocolo_->interpreta(resposta);
    }
    QByteArray resposta;
    bool terminada = false;
    try {
        if (!porta_) {
            porta_ = std::make_unique<TPosDevice>();
            porta_->SetPorta(porta);
            if (!configuracao_.parametros.isEmpty()) {
                porta_->SetParamsString(configuracao_.parametros);
            }
            porta_->SetTimeOutMilissegundos(tempoMs);
            porta_->Ativar();
        }
        porta_->Limpar();  // an answer that came late to the last question is not this one's
        porta_->EnviaString(protocolo_->pedido);
        // Up to the terminator, as the bytes come, and never past a reply's size: a device that
        // keeps talking without one (a converter flooding the port) is an invalid answer at
        // once, not a buffer that grows for the whole time.
        QElapsedTimer relogio;
        relogio.start();
        while (!terminada && resposta.size() <= kMaiorResposta) {
            const int resta = tempoMs - static_cast<int>(relogio.elapsed());
            if (resta <= 0) {
                break;
            }
            resposta += porta_->LeString(resta);  // what arrives within the time, bounded
            const qsizetype fim = resposta.indexOf(protocolo_->terminador);
            if (fim >= 0) {
                resposta.truncate(fim + 1);
                terminada = true;
            }
        }
    } catch (const std::exception& e) {
        qWarning("Balança em %s: %s", qUtf8Printable(porta), e.what());
        fecha();
        return {S::SemResposta, 0};
    }
    if (terminada) {
        return protocolo_->interpreta(resposta);
    }
    if (resposta.size() > kMaiorResposta) {
        return {S::Invalida, 0};
    }
    // Silence, or a partial answer past the time: no answer. The port is opened again next time,
    // so a converter that dropped the connection comes back.
    fecha();
    return {S::SemResposta, 0};
}

QString Balanca::Mensagem(const LeituraBalanca& leitura, const QString& porta) {
    using S = LeituraBalanca::Situacao;
    switch (leitura.situacao) {
        case S::Estavel:
            return leitura.gramas > 0
                       ? QString()
                       : QStringLiteral("Balança: peso zero (coloque o produto na balança)");
        case S::Instavel:
            return QStringLiteral("Balança: peso instável");
        case S::Sobrecarga:
            return QStringLiteral("Balança: peso acima da capacidade");
        case S::Negativo:
            return QStringLiteral("Balança: peso negativo (confira a tara)");
        case S::Invalida:
            return QStringLiteral("Balança: resposta inválida (%1)").arg(porta);
        case S::SemResposta:
            return QStringLiteral("Balança sem resposta (%1)").arg(porta);
    }
    return {};
}

QString Balanca::Quilos(int gramas) {
    return FormatFloat("0.000", gramas / 1000.0);
}
