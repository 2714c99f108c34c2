/*
 * Checks dashboard logins against the shop database. It keeps the open sessions and the
 * wrong-password counts in memory only, so a restart ends every session and clears every wait.
 * Entra finds the login's failure key (chaveDo) and refuses while that key's wait lasts. It then
 * checks the password, counts or clears the failure, checks the permission and issues a token.
 * Valida rereads the operator on every call, so open sessions end as soon as the operator is
 * blocked or loses the right to release.
 */
#include "acesso_painel.h"

#include "selling/login_operador.h"
#include "servidor/query.h"
#include "valores/texto.h"

#include <QRandomGenerator>

namespace {

// 32 bytes of the system's random source, in hexadecimal.
QString novoToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    // Eight 32-bit draws fill the 32 bytes (size / 4). toHex turns them into the 64-character
    // token that the cookie carries.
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

// The database's own comparison of login decides which spellings match, so every spelling of one
// operator lands on its lowest codusur. The trimmed, lower-cased login is the key when nobody
// matches.
AcessoPainel::Chave AcessoPainel::chaveDo(const QString& login) const {
    Query q(conexao_);
    q.SQL = QStringList{"select min(codusur) from cadusuario where login = :login"};
    q.ParamByName("login", login);
    q.Open();
    return {q.IsEmpty() ? 0 : q.Fields(0).AsInteger(), login.trimmed().toLower()};
}

const AcessoPainel::Falhas* AcessoPainel::falhasDa(const Chave& chave) const {
    if (chave.codusur != 0) {
        const auto f = falhasOperador_.constFind(chave.codusur);
        return f == falhasOperador_.constEnd() ? nullptr : &*f;
    }
    const auto f = desconhecidos_.constFind(chave.login);
    return f == desconhecidos_.constEnd() ? nullptr : &*f;
}

int AcessoPainel::espera(const Falhas* falhas, const QDateTime& agora) const {
    if (!falhas) {
        return 0;
    }
    // The wait is in milliseconds, compared with the time since the last failure. Example: a wait
    // of 4000 ms, 1500 ms after the failure, leaves (2500 + 999) / 1000 = 3 seconds. Rounding up
    // never reports 0 while some wait remains.
    const int espera = LoginOperador::EsperaAntesDaTentativa(falhas->seguidas);
    const qint64 passou = falhas->ultima.msecsTo(agora);
    if (espera <= 0 || passou >= espera) {
        return 0;
    }
    return static_cast<int>((espera - passou + 999) / 1000);
}

int AcessoPainel::EsperaRestante(const QString& login, const QDateTime& agora) const {
    if (login.isEmpty() || login.size() > kTamanhoMaximoLogin) {
        return 0;
    }
    return espera(falhasDa(chaveDo(login)), agora);
}

void AcessoPainel::contaFalha(const Chave& chave, const QString& login, const QDateTime& agora) {
    Falhas* f = nullptr;
    if (chave.codusur != 0) {
        f = &falhasOperador_[chave.codusur];
    } else {
        // Logins that are nobody's, tried long ago, are forgotten; past the bound the oldest go,
        // so that invented ones do not pile up.
        if (desconhecidos_.size() >= kMaximoLoginsDesconhecidos &&
            !desconhecidos_.contains(chave.login)) {
            // This runs only when the table is full and this login is new. First every entry whose
            // last failure is more than an hour old goes; while the table is still full, the
            // oldest goes. Example: 1000 entries all within the hour lose their single oldest, and
            // the new login brings the count back to 1000.
            for (auto d = desconhecidos_.begin(); d != desconhecidos_.end();) {
                d = d->ultima.secsTo(agora) > 3600 ? desconhecidos_.erase(d) : std::next(d);
            }
            while (desconhecidos_.size() >= kMaximoLoginsDesconhecidos) {
                auto maisAntiga = desconhecidos_.begin();
                for (auto d = desconhecidos_.begin(); d != desconhecidos_.end(); ++d) {
                    if (d->ultima < maisAntiga->ultima) {
                        maisAntiga = d;
                    }
                }
                desconhecidos_.erase(maisAntiga);
            }
        }
        f = &desconhecidos_[chave.login];
    }
    ++f->seguidas;
    f->ultima = agora;
    qWarning("Painel: entrada recusada, login \"%s\", %d falha(s) seguida(s)",
             qUtf8Printable(SemControles(login.left(30))), f->seguidas);
}

void AcessoPainel::esqueceFalhas(const Chave& chave) {
    if (chave.codusur != 0) {
        falhasOperador_.remove(chave.codusur);
    } else {
        desconhecidos_.remove(chave.login);
    }
}

AcessoPainel::Entrada AcessoPainel::Entra(const QString& login, const QString& senha,
                                          const QDateTime& agora) {
    Entrada e;
    // Entrada defaults to Recusado, so an empty or overlong login gets the same answer as a wrong
    // password, without a query or a counted failure.
    if (login.isEmpty() || login.size() > kTamanhoMaximoLogin) {
        return e;
    }
    const Chave chave = chaveDo(login);
    // The wait is checked before the password: an attempt inside it is neither verified nor
    // counted, so repeating it does not lengthen the wait.
    if (const int falta = espera(falhasDa(chave), agora); falta > 0) {
        e.resultado = Resultado::Aguarde;
        e.esperaSegundos = falta;
        return e;
    }
    Query q(conexao_);
    // The register's own check: the password as stored encrypted under the shop's key, else as
    // plain text.
    const bool achou = LoginOperador::ProcuraOperador(q, login, senha, chaveAES_, true) ||
                       LoginOperador::ProcuraOperador(q, login, senha, chaveAES_, false);
    if (!achou) {
        contaFalha(chave, login, agora);
        return e;
    }
    // The count is cleared as soon as the password is right, even when the permission check below
    // then refuses entry.
    esqueceFalhas(chave);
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
    // The session keeps the codusur and login as the database returned them, not as typed.
    sessoes_.insert(e.sessao,
                    {q.FieldByName("codusur").AsInteger(), q.FieldByName("login").AsString(),
                     agora.addSecs(kDuracaoSessaoSegundos)});
    qInfo("Painel: \"%s\" entrou", qUtf8Printable(SemControles(login.left(30))));
    return e;
}

bool AcessoPainel::podeEntrar(qint64 codusur) const {
    Query q(conexao_);
    // A missing operator gives an empty result and is refused like a blocked one.
    q.SQL = QStringList{"select status, LiberaPreco from cadusuario where codusur = :codusur"};
    q.ParamByName("codusur", codusur);
    q.Open();
    return !q.IsEmpty() && q.FieldByName("status").AsString() != QLatin1String("N") &&
           q.FieldByName("LiberaPreco").AsString() == QLatin1String("S");
}

std::optional<AcessoPainel::Sessao> AcessoPainel::Valida(const QString& token,
                                                         const QDateTime& agora) {
    const auto s = sessoes_.find(token);
    if (token.isEmpty() || s == sessoes_.end()) {
        return std::nullopt;
    }
    // A session that has expired, or whose operator may no longer enter, is dropped at once, so
    // its token stays refused even if the permission comes back.
    if (s->expira <= agora || !podeEntrar(s->codusur)) {
        sessoes_.erase(s);
        return std::nullopt;
    }
    return *s;
}

void AcessoPainel::Sai(const QString& token) {
    sessoes_.remove(token);
}
