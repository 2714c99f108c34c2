/*
 * Queries a postal-code web service without blocking and turns its JSON reply into address
 * records. Busca drops any running reply, starts a GET and arms a single-shot timer. The request
 * then ends in termina when the reply finishes, or in falha on timeout, network error or an
 * oversized body. Both paths detach or clear resposta_ before calling BuscaEfetuada or Falhou, so
 * a signal from an abandoned reply finds nothing to act on.
 */
#include "busca_cep.h"

#include "valores/texto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrl>

namespace {

// Outside input: every field trimmed and limited before it reaches the form.
QString campo(const QJsonObject& o, const char* nome) {
    // Values that are not strings still convert through QVariant, a missing key gives an empty
    // text, and each field is capped at 200 characters.
    return o.value(QLatin1String(nome)).toVariant().toString().trimmed().left(200);
}

}  // namespace

std::optional<std::vector<EnderecoCep>> LeEnderecosCep(const QByteArray& json) {
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &erro);
    if (erro.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    QJsonArray lista;
    // A single object is wrapped as a one-element list so that both reply shapes share the loop.
    if (doc.isArray()) {
        lista = doc.array();
    } else if (doc.isObject()) {
        lista.append(doc.object());
    } else {
        return std::nullopt;
    }
    std::vector<EnderecoCep> enderecos;
    for (const QJsonValue& v : lista) {
        // One element that is not an object makes the whole reply invalid, not just that entry.
        if (!v.isObject()) {
            return std::nullopt;
        }
        const QJsonObject o = v.toObject();
        // Objects carrying "erro" are skipped, so a reply of only {"erro": true} gives an empty
        // list rather than nothing.
        if (o.contains(QLatin1String("erro"))) {
            continue;
        }
        enderecos.push_back({QString(), campo(o, "logradouro"), campo(o, "complemento"),
                             campo(o, "bairro"), campo(o, "localidade"), campo(o, "ibge"),
                             campo(o, "uf")});
    }
    return enderecos;
}

BuscaCep::BuscaCep(QString urlBase, QObject* pai) : QObject(pai), urlBase_(std::move(urlBase)) {
    // Single shot means one timeout per request; each Busca restarts it.
    limite_.setSingleShot(true);
    connect(&limite_, &QTimer::timeout, this,
            [this] { falha(QStringLiteral("o serviço não respondeu a tempo")); });
}

BuscaCep::~BuscaCep() {
    // Disconnecting first keeps the finished signal that abort emits from reaching termina during
    // destruction.
    if (resposta_) {
        resposta_->disconnect(this);
        resposta_->abort();
    }
}

void BuscaCep::Busca(const QString& cep) {
    if (resposta_) {
        // The old reply is detached and aborted before the new request, and deleted later rather
        // than immediately.
        resposta_->disconnect(this);
        resposta_->abort();
        resposta_->deleteLater();
    }
    QString base = urlBase_;
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    // Only digits count, at most eight of them: "12345-678" gives "12345678".
    const QString digitos = SoNumeros(cep).left(8);
    QNetworkRequest pedido(QUrl(base + "/" + digitos + "/json/"));
    // TempoLimiteMs is read on each call, so a change to it applies from the next Busca on.
    pedido.setTransferTimeout(TempoLimiteMs);
    resposta_ = rede_.get(pedido);
    connect(resposta_, &QNetworkReply::downloadProgress, this, [this](qint64 recebido, qint64) {
        // This stops a reply as soon as it grows past TamanhoMaximo, before the whole body is
        // buffered.
        if (recebido > TamanhoMaximo) {
            falha(QStringLiteral("resposta grande demais"));
        }
    });
    connect(resposta_, &QNetworkReply::finished, this, &BuscaCep::termina);
    limite_.start(TempoLimiteMs);
}

void BuscaCep::falha(const QString& motivo) {
    // The timer is stopped first so that a timeout cannot report a second failure.
    limite_.stop();
    if (resposta_) {
        resposta_->disconnect(this);
        resposta_->abort();
        resposta_->deleteLater();
        resposta_ = nullptr;
    }
    if (Falhou) {
        Falhou(QStringLiteral("Não foi possível consultar o CEP: %1").arg(motivo));
    }
}

void BuscaCep::termina() {
    // resposta_ is a QPointer, so it is null once the reply was abandoned or destroyed.
    QNetworkReply* resposta = resposta_;
    if (!resposta) {
        return;
    }
    if (resposta->error() != QNetworkReply::NoError) {
        falha(resposta->errorString());
        return;
    }
    // Reading one byte past the limit tells an oversized body apart from one exactly at the limit.
    const QByteArray corpo = resposta->read(TamanhoMaximo + 1);
    if (corpo.size() > TamanhoMaximo) {
        falha(QStringLiteral("resposta grande demais"));
        return;
    }
    // The timer is stopped and the reply released before the callbacks run, so a callback may
    // start a new Busca.
    limite_.stop();
    resposta->deleteLater();
    resposta_ = nullptr;
    const auto enderecos = LeEnderecosCep(corpo);
    if (!enderecos) {
        if (Falhou) {
            Falhou(QStringLiteral("Não foi possível consultar o CEP: resposta inválida"));
        }
        return;
    }
    if (BuscaEfetuada) {
        BuscaEfetuada(*enderecos);
    }
}
