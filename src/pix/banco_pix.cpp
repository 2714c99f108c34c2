/*
 * Talks to the bank's Pix API from the register. The constructor checks both URLs and builds one
 * TLS setup. token fetches and caches an OAuth2 bearer token. Cria, Consulta and Cancela each send
 * one request through chama and check the answer. chama blocks in a local event loop until the
 * reply ends or the time limit passes, and it turns timeouts and transport failures into Erro. The
 * token and its expiry are the only state kept between calls. Every public call asks for the token
 * first, so the first charge also pays for the login.
 */
#include "banco_pix.h"

#include "br_code.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>
#include <QUrl>

namespace {

// A file that cannot be opened becomes an Erro naming what it was for, so the constructor stops
// rather than carrying on without it.
QByteArray leArquivo(const QString& caminho, const char* oque) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        throw BancoPix::Erro(QStringLiteral("Não foi possível ler %1 do PIX (%2).")
                                 .arg(QString::fromUtf8(oque), caminho)
                                 .toStdString());
    }
    return f.readAll();
}

// Bodies that are not a JSON object, such as empty or HTML pages, are refused here. In token this
// runs before the status check, so a non-JSON refusal shows this message rather than the access
// one.
QJsonObject objeto(const QByteArray& corpo) {
    const QJsonDocument doc = QJsonDocument::fromJson(corpo);
    if (!doc.isObject()) {
        throw BancoPix::Erro("O banco respondeu algo que não é uma cobrança PIX.");
    }
    return doc.object();
}

// Amounts arrive as strings with exactly two decimals: "198.00" gives 19800. "198", "198.0", a
// JSON number (toString gives empty), or more than ten integer digits give nothing.
std::optional<qint64> centavosDe(const QJsonValue& valor) {
    static const QRegularExpression formato(QStringLiteral("^([0-9]{1,10})\\.([0-9]{2})$"));
    const QRegularExpressionMatch m = formato.match(valor.toString());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return m.captured(1).toLongLong() * 100 + m.captured(2).toLongLong();
}

// Used only in messages: 12345 becomes "R$ 123,45", with the comma as the decimal separator.
QString reais(qint64 centavos) {
    return QStringLiteral("R$ %1,%2")
        .arg(centavos / 100)
        .arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

BancoPix::BancoPix(Configuracao configuracao)
    : configuracao_(std::move(configuracao)),
      rede_(std::make_unique<QNetworkAccessManager>()),
      ssl_(std::make_unique<QSslConfiguration>(QSslConfiguration::defaultConfiguration())) {
    // Over plain HTTP the shop's secret travels in clear and anyone on the way can answer
    // "CONCLUIDA".
    for (const auto& [nome, url] : {std::pair{"UrlApi", configuracao_.urlApi},
                                    std::pair{"UrlToken", configuracao_.urlToken}}) {
        // Both the API and the token URL must be https with a host. If either fails, the
        // constructor throws, so no BancoPix exists with a plain-HTTP endpoint.
        const QUrl endereco(url);
        if (endereco.scheme() != QLatin1String("https") || endereco.host().isEmpty()) {
            throw Erro(QStringLiteral("O endereço do banco PIX em %1 (\"%2\") não é https://: "
                                      "o PIX do banco fica desligado.")
                           .arg(QLatin1String(nome), url)
                           .toStdString());
        }
    }
    // The bank's server certificate is checked against the CA set: either the default one copied
    // above or the bundle loaded from ca.
    ssl_->setPeerVerifyMode(QSslSocket::VerifyPeer);
    // An empty certificado means no client certificate is presented. In that case chavePrivada is
    // not read at all.
    if (!configuracao_.certificado.isEmpty()) {
        const QList<QSslCertificate> certificados =
            QSslCertificate::fromData(leArquivo(configuracao_.certificado, "o certificado"));
        if (certificados.isEmpty()) {
            throw Erro("O certificado do PIX não é um PEM válido.");
        }
        ssl_->setLocalCertificate(certificados.first());
        const QByteArray chave = leArquivo(configuracao_.chavePrivada, "a chave privada");
        // The key is tried as RSA first and, if that gives a null key, as EC. Both attempts use
        // QSslKey's default PEM encoding.
        QSslKey privada(chave, QSsl::Rsa);
        if (privada.isNull()) {
            privada = QSslKey(chave, QSsl::Ec);
        }
        if (privada.isNull()) {
            throw Erro("A chave privada do PIX não é um PEM válido.");
        }
        ssl_->setPrivateKey(privada);
    }
    if (!configuracao_.ca.isEmpty()) {
        // The loaded bundle replaces the default CA list rather than adding to it. After that,
        // only those authorities are accepted for the bank's server.
        ssl_->setCaCertificates(QSslCertificate::fromData(leArquivo(configuracao_.ca, "a CA")));
    }
}

BancoPix::~BancoPix() = default;

bool BancoPix::E2eIdValido(const QString& e2eid) {
    // "E", the paying institution's 8-digit ISPB, when (yyyyMMddHHmm), 11 letters or digits.
    static const QRegularExpression forma(QStringLiteral("^E[0-9]{8}([0-9]{12})[A-Za-z0-9]{11}$"));
    // An example shape is "E", 8 digits, 12 time digits and 11 alphanumerics, 32 characters in
    // all. The time digits must also parse as a real date and time, so a month 13 or a minute 61
    // fails.
    const QRegularExpressionMatch m = forma.match(e2eid);
    return m.hasMatch() &&
           QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMddHHmm")).isValid();
}

QString BancoPix::NovoTxid() {
    static const char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString txid = QStringLiteral("PDV");
    // The id is "PDV" plus 29 characters drawn by the system generator from the 62 letters and
    // digits. It is always 32 long, inside the 26-to-35 range.
    while (txid.size() < 32) {
        txid += QLatin1Char(kLetras[QRandomGenerator::system()->bounded(62)]);
    }
    return txid;
}

QByteArray BancoPix::chama(const QByteArray& metodo, const QString& url, const QByteArray& corpo,
                           const QByteArray& autorizacao, const QByteArray& tipo, int* status) {
    QNetworkRequest pedido{QUrl(url)};
    pedido.setSslConfiguration(*ssl_);
    pedido.setRawHeader("Authorization", autorizacao);
    if (!tipo.isEmpty()) {
        pedido.setHeader(QNetworkRequest::ContentTypeHeader, tipo);
    }
    // Qt's transfer timeout and the QTimer below use the same limit. Whichever fires first ends
    // the wait, and both cases end in the timeout message.
    pedido.setTransferTimeout(configuracao_.segundosLimite * 1000);
    QNetworkReply* resposta = rede_->sendCustomRequest(pedido, metodo, corpo);
    QEventLoop espera;
    QTimer limite;
    limite.setSingleShot(true);
    bool esgotado = false;
    // The lambda captures by reference. It can only fire while this call is inside exec, since the
    // timer is destroyed when chama returns.
    QObject::connect(&limite, &QTimer::timeout, [&] {
        esgotado = true;
        resposta->abort();
    });
    QObject::connect(resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    limite.start(configuracao_.segundosLimite * 1000);
    // A reply that has already finished would never emit finished again, so the loop runs only
    // while the reply is pending. ExcludeUserInputEvents keeps clicks and keys queued while the
    // register waits.
    if (!resposta->isFinished()) {
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Ownership is taken only after the wait, so the reply is deleted on every way out, including
    // the throws below.
    std::unique_ptr<QNetworkReply> dono(resposta);
    if (esgotado || resposta->error() == QNetworkReply::OperationCanceledError ||
        resposta->error() == QNetworkReply::TimeoutError) {
        throw Erro(QStringLiteral("O banco não respondeu em %1 segundos. Tente de novo ou use o "
                                  "código PIX da loja.")
                       .arg(configuracao_.segundosLimite)
                       .toStdString());
    }
    *status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 means no HTTP answer arrived, for example a DNS, TLS or connection failure.
    // Answers such as 401 or 500 still return their body, and the caller judges them.
    if (*status == 0) {
        throw Erro(QStringLiteral("Não foi possível falar com o banco do PIX: %1")
                       .arg(resposta->errorString())
                       .toStdString());
    }
    return resposta->readAll();
}

QByteArray BancoPix::token() {
    // The cached token is reused only while more than 10 seconds of it remain, so it is never sent
    // just as it expires.
    if (!token_.isEmpty() && QDateTime::currentDateTimeUtc().secsTo(tokenValeAte_) > 10) {
        return token_;
    }
    int status = 0;
    // HTTP Basic credentials are "clienteId:clienteSegredo", encoded in UTF-8 and then in Base64.
    const QByteArray basico =
        "Basic " +
        (configuracao_.clienteId + u':' + configuracao_.clienteSegredo).toUtf8().toBase64();
    const QByteArray corpo = chama("POST", configuracao_.urlToken, "grant_type=client_credentials",
                                   basico, "application/x-www-form-urlencoded", &status);
    const QJsonObject resposta = objeto(corpo);
    if (status != 200 || resposta["access_token"].toString().isEmpty()) {
        throw Erro(QStringLiteral("O banco recusou o acesso do PIX (HTTP %1): confira ClienteId, "
                                  "ClienteSegredo e o certificado em [Pix].")
                       .arg(status)
                       .toStdString());
    }
    token_ = resposta["access_token"].toString().toUtf8();
    // A missing expires_in counts as 300 seconds. The expiry is kept in UTC, like the comparison
    // above.
    tokenValeAte_ = QDateTime::currentDateTimeUtc().addSecs(resposta["expires_in"].toInt(300));
    return token_;
}

BancoPix::Cobranca BancoPix::Cria(const QString& txid, qint64 centavos, const QString& chave,
                                  int segundosValidade) {
    // The amount is sent as BrCode::Valor's text, for example 19800 as "198.00", the same
    // two-decimal form that centavosDe reads back.
    const QJsonObject pedido{{"calendario", QJsonObject{{"expiracao", segundosValidade}}},
                             {"valor", QJsonObject{{"original", BrCode::Valor(centavos)}}},
                             {"chave", chave}};
    int status = 0;
    QByteArray corpo = chama("PUT", configuracao_.urlApi + "/cob/" + txid,
                             QJsonDocument(pedido).toJson(QJsonDocument::Compact),
                             "Bearer " + token(), "application/json", &status);
    // Clearing token_ makes token() log in again. The retry happens once, and a second 401 falls
    // through to the error below.
    if (status == 401) {  // a token the bank dropped early: one more, once
        token_.clear();
        corpo = chama("PUT", configuracao_.urlApi + "/cob/" + txid,
                      QJsonDocument(pedido).toJson(QJsonDocument::Compact), "Bearer " + token(),
                      "application/json", &status);
    }
    if (status != 200 && status != 201) {
        throw Erro(
            QStringLiteral("O banco recusou a cobrança PIX (HTTP %1).").arg(status).toStdString());
    }
    // A missing or differently formatted amount becomes -1, which fails the comparison below for
    // any positive centavos.
    const QJsonObject r = objeto(corpo);
    Cobranca cobranca{r["txid"].toString(),
                      r["status"].toString(),
                      r["pixCopiaECola"].toString(),
                      centavosDe(r["valor"].toObject()["original"]).value_or(-1),
                      {},
                      {}};
    QString erro;
    // Le checks the code's CRC, field layout, currency and country. A dynamic code may carry a URL
    // instead of a key, and may have no amount, so those two are compared only when present.
    const auto lido = BrCode::Le(cobranca.pixCopiaECola, &erro);
    if (!lido) {
        throw Erro(("O código PIX que o banco mandou não confere: " + erro).toStdString());
    }
    // The JSON's txid, amount and key must each equal what was sent, on top of what the code
    // itself says.
    if (cobranca.txid != txid || cobranca.centavos != centavos || r["chave"].toString() != chave ||
        (lido->centavos && *lido->centavos != centavos) ||
        (!lido->chave.isEmpty() && lido->chave != chave)) {
        throw Erro(
            "O código PIX que o banco mandou não é desta cobrança (valor, chave ou "
            "identificador diferentes).");
    }
    return cobranca;
}

BancoPix::Cobranca BancoPix::Consulta(const QString& txid, qint64 centavos) {
    int status = 0;
    const QByteArray corpo =
        chama("GET", configuracao_.urlApi + "/cob/" + txid, {}, "Bearer " + token(), {}, &status);
    if (status != 200) {
        throw Erro(QStringLiteral("O banco não informou a cobrança PIX (HTTP %1).")
                       .arg(status)
                       .toStdString());
    }
    const QJsonObject r = objeto(corpo);
    Cobranca cobranca{r["txid"].toString(),
                      r["status"].toString(),
                      r["pixCopiaECola"].toString(),
                      centavosDe(r["valor"].toObject()["original"]).value_or(-1),
                      {},
                      {}};
    // The answer must name the same txid, so a reply about another charge is never read as this
    // one's payment.
    if (cobranca.txid != txid) {
        throw Erro("O banco informou outra cobrança PIX.");
    }
    if (cobranca.status == QLatin1String("CONCLUIDA")) {
        // Every listed payment must be exactly centavos and carry a well-formed endToEndId. With
        // several entries, the last one fills e2eid and pagoEm. A CONCLUIDA with an empty pix list
        // leaves e2eid empty, so Paga() stays false.
        for (const QJsonValue& v : r["pix"].toArray()) {
            const QJsonObject pago = v.toObject();
            const auto valor = centavosDe(pago["valor"]);
            // An empty optional never equals centavos, so an unreadable amount is refused as well.
            if (valor != centavos) {
                throw Erro(
                    QStringLiteral("O banco informou um pagamento de %1, diferente da "
                                   "cobrança de %2: não foi aceito.")
                        .arg(valor ? reais(*valor) : pago["valor"].toString(), reais(centavos))
                        .toStdString());
            }
            cobranca.e2eid = pago["endToEndId"].toString();
            if (!E2eIdValido(cobranca.e2eid)) {
                throw Erro(
                    "O banco informou um pagamento sem identificação válida "
                    "(endToEndId): não foi aceito.");
            }
            // An unparsable horario leaves pagoEm invalid, but it does not refuse the payment.
            cobranca.pagoEm = QDateTime::fromString(pago["horario"].toString(), Qt::ISODate);
        }
    }
    return cobranca;
}

// Cancels by moving the charge's status to REMOVIDA_PELO_USUARIO_RECEBEDOR. Only a 200 counts as
// success, and the body of the answer is not read.
void BancoPix::Cancela(const QString& txid) {
    int status = 0;
    chama("PATCH", configuracao_.urlApi + "/cob/" + txid,
          R"({"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"})", "Bearer " + token(),
          "application/json", &status);
    if (status != 200) {
        throw Erro(QStringLiteral("O banco não cancelou a cobrança PIX (HTTP %1).")
                       .arg(status)
                       .toStdString());
    }
}
