// The shop's bank through the Pix API, against a fake bank of the test's own: HTTPS with mutual
// TLS and certificates the test makes, a token, charges, their state, their cancelling, and the
// answers a register must refuse.
#include "pix/banco_pix.h"
#include "pix/br_code.h"
#include "support/banco_pix_falso.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

const QString kChave = "12345678901";

// Fixture: each test gets a fresh temporary folder with certificates and a fake bank whose every
// answer comes from responde. Responde reads the fields below, so a test changes status, codigo or
// chaveRespondida between client calls to change the bank's next answer.
class BancoPixTest : public testing::Test {
protected:
    void SetUp() override {
        // The assertion stops the test here if the certificates cannot be made, so the bank is
        // never started on a folder without them.
        ASSERT_TRUE(CriaCertificados(pasta.path()));
        banco = std::make_unique<BancoFalso>(pasta.path());
        // The lambda captures this, so each request the fake bank receives is answered from the
        // fixture's fields as they stand at that moment.
        banco->Responde = [this](const PedidoAoBanco& p) { return responde(p); };
    }
    BancoPix::Configuracao configuracao() const {
        // Client id and secret are the ones responde checks in the Basic header. The shop's
        // certificate and key and the bank's certificate come from the folder. The last field, 1,
        // is the number of seconds the hang test expects in its message.
        return {banco->Url() + "/api/v2",
                banco->Url() + "/oauth/token",
                "caixa3",
                "s3gr3do",
                pasta.filePath("loja.pem"),
                pasta.filePath("loja.key"),
                pasta.filePath("banco.pem"),
                1};
    }
    // The bank's side of a charge of 12,34: its code, its state, the payment.
    RespostaDoBanco responde(const PedidoAoBanco& p) {
        // The token path checks HTTP Basic of "caixa3:s3gr3do" and answers 401 for anything else.
        if (p.caminho == "/oauth/token") {
            if (p.autorizacao != "Basic " + QByteArray("caixa3:s3gr3do").toBase64()) {
                return {401, "{}"};
            }
            // The token lasts 3600 seconds, so every later call in a test can reuse it.
            return {200, R"({"access_token":"t0k3n","token_type":"Bearer","expires_in":3600})"};
        }
        // Every path other than the token path needs the bearer token issued above.
        if (p.autorizacao != "Bearer t0k3n") {
            return {401, "{}"};
        }
        // The txid is the last path segment: "/api/v2/cob/ABC" gives "ABC". It is echoed back in
        // the charge.
        const QString txid = QString::fromUtf8(p.caminho.mid(p.caminho.lastIndexOf('/') + 1));
        QJsonObject cob{{"txid", txid},
                        {"status", status},
                        {"chave", chaveRespondida},
                        {"valor", QJsonObject{{"original", "12.34"}}},
                        {"pixCopiaECola", codigo}};
        // A PATCH answers with whatever status the client sent, as a cancel does.
        if (p.metodo == "PATCH") {
            cob["status"] = QJsonDocument::fromJson(p.corpo).object()["status"];
        }
        // Only a concluded charge carries a payment, with its end-to-end id and the paid value
        // valorPago.
        if (status == "CONCLUIDA") {
            cob["pix"] = QJsonArray{QJsonObject{{"endToEndId", "E1234567820261213180000000000001"},
                                                {"valor", valorPago},
                                                {"horario", "2026-12-13T18:00:00Z"}}};
        }
        // With trava set, the third field is false, and the hang test expects the client to give
        // up waiting.
        return {200, QJsonDocument(cob).toJson(QJsonDocument::Compact), !trava};
    }

    QTemporaryDir pasta;
    std::unique_ptr<BancoFalso> banco;
    QString status = "ATIVA";
    QString chaveRespondida = kChave;
    QString valorPago = "12.34";
    // The code the bank returns as pixCopiaECola: a static code for 1234 cents with txid PDVabc.
    QString codigo = BrCode::Estatico({kChave, "LOJA", "CIDADE", "PDVabc", {}, 1234});
    bool trava = false;
};

TEST_F(BancoPixTest, TokenChargePollingToPaidAndCancel) {
    BancoPix pix(configuracao());
    const QString txid = BancoPix::NovoTxid();
    EXPECT_GE(txid.size(), 26);
    EXPECT_LE(txid.size(), 35);
    // Amounts are in cents, so 1234 is 12,34. The 300 is sent as calendario.expiracao.
    const BancoPix::Cobranca criada = pix.Cria(txid, 1234, kChave, 300);
    EXPECT_EQ(criada.pixCopiaECola, codigo);
    // The status is still ATIVA here, so the charge is not paid.
    EXPECT_FALSE(pix.Consulta(txid, 1234).Paga());
    status = "CONCLUIDA";
    const BancoPix::Cobranca paga = pix.Consulta(txid, 1234);
    EXPECT_TRUE(paga.Paga());
    EXPECT_EQ(paga.e2eid, "E1234567820261213180000000000001");
    pix.Cancela(txid);

    // The five requests are the token, the PUT, two consults and the PATCH.
    ASSERT_EQ(banco->Pedidos.size(), 5);  // one token for all the calls
    EXPECT_EQ(banco->Pedidos[0].metodo, "POST");
    EXPECT_EQ(banco->Pedidos[0].corpo, "grant_type=client_credentials");
    EXPECT_EQ(banco->Pedidos[1].metodo, "PUT");
    // Creating a charge is a PUT to cob/ followed by the client's own txid.
    EXPECT_EQ(banco->Pedidos[1].caminho, "/api/v2/cob/" + txid.toUtf8());
    const QJsonObject pedido = QJsonDocument::fromJson(banco->Pedidos[1].corpo).object();
    EXPECT_EQ(pedido["valor"].toObject()["original"].toString(), "12.34");
    EXPECT_EQ(pedido["chave"].toString(), kChave);
    EXPECT_EQ(pedido["calendario"].toObject()["expiracao"].toInt(), 300);
    EXPECT_EQ(banco->Pedidos[4].metodo, "PATCH");
    EXPECT_EQ(QJsonDocument::fromJson(banco->Pedidos[4].corpo).object()["status"].toString(),
              "REMOVIDA_PELO_USUARIO_RECEBEDOR");
}

// What the bank answers is checked before it is shown or taken as paid.
TEST_F(BancoPixTest, AnswersThatAreNotTheChargeAreRefused) {
    BancoPix pix(configuracao());
    // Each case spoils one thing in the bank's answer: the last four characters (the CRC) zeroed,
    // a code for 1235 cents instead of 1234, or another key.
    const std::function<void()> casos[] = {
        [&] { codigo = QString(codigo).replace(codigo.size() - 4, 4, "0000"); },  // wrong CRC
        [&] {
            codigo = BrCode::Estatico({kChave, "LOJA", "CIDADE", "PDVabc", {}, 1235});
        },
        [&] { chaveRespondida = "99999999999"; },
    };
    // Code and key are reset before each case, so exactly one fault is present at a time.
    for (const auto& estraga : casos) {
        codigo = BrCode::Estatico({kChave, "LOJA", "CIDADE", "PDVabc", {}, 1234});
        chaveRespondida = kChave;
        estraga();
        EXPECT_THROW(pix.Cria(BancoPix::NovoTxid(), 1234, kChave, 300), BancoPix::Erro);
    }
    status = "CONCLUIDA";
    // The bank now reports a concluded charge whose payment is 1.00 against the 12,34 asked.
    valorPago = "1.00";
    try {
        pix.Consulta("PDVabc", 1234);
        ADD_FAILURE() << "a payment of another value was taken";
    } catch (const BancoPix::Erro& e) {
        // The message shows both values in reais with a decimal comma.
        EXPECT_STREQ(e.what(),
                     "O banco informou um pagamento de R$ 1,00, diferente da cobrança de R$ "
                     "12,34: não foi aceito.");
    }
}

// Only HTTPS: over HTTP the shop's secret travels in clear and anyone can answer "paid".
TEST_F(BancoPixTest, OnlyAnHttpsBankIsTaken) {
    // The four pairs are: an http API, an http token URL, a URL with no scheme, and https with no
    // host.
    for (const auto& [api, token] :
         {std::pair<QString, QString>{"http://banco.example/api/v2", banco->Url() + "/oauth"},
          {banco->Url() + "/api/v2", "http://banco.example/oauth/token"},
          {"banco.example/api", banco->Url() + "/oauth"},
          {"https:///api", banco->Url() + "/oauth"}}) {
        BancoPix::Configuracao c = configuracao();
        c.urlApi = api;
        c.urlToken = token;
        try {
            // The constructor itself refuses, before any request is made.
            BancoPix pix(c);
            ADD_FAILURE() << api.toStdString() << " " << token.toStdString();
        } catch (const BancoPix::Erro& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("não é https://")) << e.what();
        }
    }
}

TEST(BancoPixE2eId, TheFormOfThePaymentsId) {
    // A valid id has 32 characters, starts with E and has a month from 01 to 12. Each row changes
    // one of these.
    const std::pair<const char*, bool> casos[] = {
        {"E1234567820261213180000000000001", true},   {"E00000000202612131800abcdef12345", true},
        {"E123456782026121318000000000001", false},    // 31 characters
        {"E12345678202612131800000000000012", false},  // 33
        {"D1234567820261213180000000000001", false},   // a refund's letter
        {"E1234567820261313180000000000001", false},   // month 13
        {"E12345678202612131800000000000-1", false},  {"", false},
    };
    for (const auto& [e2eid, valido] : casos) {
        EXPECT_EQ(BancoPix::E2eIdValido(e2eid), valido) << e2eid;
    }
}

TEST_F(BancoPixTest, ABankThatHangsOrRefusesTheShopsCertificateIsSaid) {
    // The bank receives the request but its answer is held, so the client's 1-second wait runs
    // out.
    trava = true;
    BancoPix pix(configuracao());
    try {
        pix.Cria(BancoPix::NovoTxid(), 1234, kChave, 300);
        ADD_FAILURE() << "a bank that never answers answered";
    } catch (const BancoPix::Erro& e) {
        EXPECT_STREQ(e.what(),
                     "O banco não respondeu em 1 segundos. Tente de novo ou use o código PIX da "
                     "loja.");
    }

    // The hang is turned off, so the second failure can come only from the missing certificate.
    trava = false;
    BancoPix::Configuracao semCertificado = configuracao();
    // With no client certificate the bank refuses the TLS handshake. The message is checked only
    // by its start, since the TLS error text follows.
    semCertificado.certificado.clear();
    BancoPix anonimo(semCertificado);
    try {
        anonimo.Cria(BancoPix::NovoTxid(), 1234, kChave, 300);
        ADD_FAILURE() << "the bank took a client without its certificate";
    } catch (const BancoPix::Erro& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Não foi possível falar com o banco"))
            << e.what();
    }
}

}  // namespace
