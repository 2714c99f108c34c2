#pragma once

#include "payment/informa_cliente.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <optional>
#include <vector>

class QNetworkReply;

// The addresses of a postal-code service answer: one JSON object, or an array of them, with
// logradouro, complemento, bairro, localidade, uf and ibge; {"erro": true} means none. Nothing
// when the answer is not such JSON.
std::optional<std::vector<EnderecoCep>> LeEnderecosCep(const QByteArray& json);

// Asks the postal-code service for the address of eight CEP digits without blocking the window:
// GET <base>/<digits>/json/. Answers once per request through one of the two callbacks.
class BuscaCep : public QObject {
    Q_OBJECT
public:
    explicit BuscaCep(QString urlBase, QObject* pai = nullptr);
    ~BuscaCep() override;

    static constexpr int TempoLimitePadraoMs = 5000;
    static constexpr qint64 TamanhoMaximo = 64 * 1024;
    int TempoLimiteMs = TempoLimitePadraoMs;

    std::function<void(const std::vector<EnderecoCep>&)> BuscaEfetuada;
    std::function<void(const QString&)> Falhou;

    // A request still running is abandoned for the new one.
    void Busca(const QString& cep);

private:
    void termina();
    void falha(const QString& motivo);

    QString urlBase_;
    QNetworkAccessManager rede_;
    QPointer<QNetworkReply> resposta_;
    QTimer limite_;
};
