#include "acesso_painel.h"

#include "selling/login_operador.h"
#include "servidor/query.h"
#include "valores/texto.h"

#include <QRandomGenerator>

namespace {

QString chaveDoLogin(const QString& login) {
    return login.trimmed().toLower();
}

// 32 bytes of the system's random source, in hexadecimal.
QString novoToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

}  // namespace

AcessoPainel::AcessoPainel(Conexao& conexao, QString chaveAES)
    : conexao_(conexao), chaveAES_(std::move(chaveAES)) {}

QString AcessoPainel::Entrada::Mensagem() const {
    switch (resultado) {
        case Resultado::Aceito:
            return {};
        case Resultado::Recusado:
            return QStringLiteral("Senha ou login errado.");
        case Resultado::SemPermissao:
            return QStringLiteral(
                "Este usuário não tem permissão para o painel: só quem libera preços entra.");
        case Resultado::Aguarde:
            return QStringLiteral("Muitas tentativas erradas: aguarde %1 segundos e tente de novo.")
                .arg(esperaSegundos);
    }
    return {};
}

int AcessoPainel::EsperaRestante(const QString& login, const QDateTime& agora) const {
    const auto f = falhas_.constFind(chaveDoLogin(login));
    if (f == falhas_.constEnd()) {
        return 0;
    }
    const int espera = LoginOperador::EsperaAntesDaTentativa(f->seguidas);
    const qint64 passou = f->ultima.msecsTo(agora);
    if (espera <= 0 || passou >= espera) {
        return 0;
    }
    return static_cast<int>((espera - passou + 999) / 1000);
}

void AcessoPainel::contaFalha(const QString& login, const QDateTime& agora) {
    // Logins tried once long ago are forgotten, so that invented ones do not pile up.
    if (falhas_.size() > 1000) {
        for (auto f = falhas_.begin(); f != falhas_.end();) {
            f = f->ultima.secsTo(agora) > 3600 ? falhas_.erase(f) : std::next(f);
        }
    }
    Falhas& f = falhas_[chaveDoLogin(login)];
    ++f.seguidas;
    f.ultima = agora;
    qWarning("Painel: entrada recusada, login \"%s\", %d falha(s) seguida(s)",
             qUtf8Printable(SemControles(login.left(30))), f.seguidas);
}

AcessoPainel::Entrada AcessoPainel::Entra(const QString& login, const QString& senha,
                                          const QDateTime& agora) {
    Entrada e;
    if (const int espera = EsperaRestante(login, agora); espera > 0) {
        e.resultado = Resultado::Aguarde;
        e.esperaSegundos = espera;
        return e;
    }
    Query q(conexao_);
    // The register's own check: the password as stored encrypted under the shop's key, else as
    // plain text.
    const bool achou =
        !login.isEmpty() && (LoginOperador::ProcuraOperador(q, login, senha, chaveAES_, true) ||
                             LoginOperador::ProcuraOperador(q, login, senha, chaveAES_, false));
    if (!achou) {
        contaFalha(login, agora);
        return e;
    }
    falhas_.remove(chaveDoLogin(login));
    if (q.FieldByName("status").AsString() == QLatin1String("N") ||
        q.FieldByName("LiberaPreco").AsString() != QLatin1String("S")) {
        qWarning("Painel: \"%s\" não tem permissão (só quem libera preços entra)",
                 qUtf8Printable(SemControles(login.left(30))));
        e.resultado = Resultado::SemPermissao;
        return e;
    }
    e.resultado = Resultado::Aceito;
    for (auto s = sessoes_.begin(); s != sessoes_.end();) {
        s = s->expira <= agora ? sessoes_.erase(s) : std::next(s);
    }
    e.sessao = novoToken();
    sessoes_.insert(e.sessao,
                    {q.FieldByName("codusur").AsInteger(), q.FieldByName("login").AsString(),
                     agora.addSecs(kDuracaoSessaoSegundos)});
    qInfo("Painel: \"%s\" entrou", qUtf8Printable(SemControles(login.left(30))));
    return e;
}

std::optional<AcessoPainel::Sessao> AcessoPainel::Valida(const QString& token,
                                                         const QDateTime& agora) {
    const auto s = sessoes_.find(token);
    if (token.isEmpty() || s == sessoes_.end()) {
        return std::nullopt;
    }
    if (s->expira <= agora) {
        sessoes_.erase(s);
        return std::nullopt;
    }
    return *s;
}

void AcessoPainel::Sai(const QString& token) {
    sessoes_.remove(token);
}
