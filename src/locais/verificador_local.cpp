/*
 * Keeps, per database and login, what lets an operator sign in while the server cannot be reached:
 * an Argon2id hash of the password, a second hash of the server's stored password value (marca),
 * the operator's codes and when the login was last confirmed online. Registra fills an entry after
 * an online login, Verifica checks an offline one, and Reconcilia drops entries the server no
 * longer backs. A one-row relogio table holds the latest trusted time, so a clock set back is
 * refused. falhas_por_login counts failures per login for the caller to act on, and logins are
 * stored and compared in upper case.
 */
#include "verificador_local.h"

#include "arquivo_sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>

#include <sodium.h>

#include <stdexcept>

namespace {

// About a tenth of a second on a shop's machine: slow for a guesser, unnoticed at the login.
constexpr unsigned long long kOperacoes = 3;
// 48 MiB per hash with kOperacoes passes; paid twice at each Registra and once at each check.
constexpr size_t kMemoria = 48u * 1024 * 1024;

// The returned string carries its own salt and parameters, so confere needs nothing else.
// sodium_init may be called on each use; it returns 1 once already initialised.
QString hashLento(const QByteArray& segredo) {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium indisponível");
    }
    char saida[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(saida, segredo.constData(),
                              static_cast<unsigned long long>(segredo.size()), kOperacoes, kMemoria,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("Sem memória para guardar a senha local");
    }
    return QString::fromLatin1(saida);
}

// False on a wrong secret, when libsodium fails to start or when the string is not a valid hash;
// verification uses the parameters stored in the hash itself.
bool confere(const QString& hash, const QByteArray& segredo) {
    const QByteArray h = hash.toLatin1();
    return sodium_init() >= 0 &&
           crypto_pwhash_str_verify(h.constData(), segredo.constData(),
                                    static_cast<unsigned long long>(segredo.size())) == 0;
}

}  // namespace

// WAL with a five-second busy timeout lets processes sharing the file wait for a lock instead of
// failing at once; the tables are created on first open.
VerificadorLocal::VerificadorLocal(const QString& caminho) {
    arquivo_ = ArquivoSqlite::AbreDoDono(caminho);
    arquivo_->Consulta(QStringLiteral("pragma journal_mode=wal"));
    arquivo_->Consulta(QStringLiteral("pragma busy_timeout=5000"));
    arquivo_->Consulta(
        QStringLiteral("create table if not exists operador (banco text not null, login text "
                       "not null, hash text not null, marca text not null, codusur text, "
                       "codcaixa text, online_em text not null, primary key (banco, login))"));
    arquivo_->Consulta(
        QStringLiteral("create table if not exists falhas_por_login (login text "
                       "not null primary key, n integer not null)"));
    arquivo_->Consulta(QStringLiteral("create table if not exists relogio (visto text not null)"));
}

VerificadorLocal::~VerificadorLocal() = default;

QString VerificadorLocal::CaminhoPadrao() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/pdv-lumira/operadores.sqlite");
}

void VerificadorLocal::Registra(const QString& banco, const Operador& operador,
                                const QString& senha, const QByteArray& senhaGuardada) {
    // A time given with the operator is the server's and resets the trusted clock to it; without
    // one the register's clock is used and can only move the trusted time forward. insert or
    // replace overwrites any earlier entry for the same database and login.
    const bool horaDoServidor = operador.onlineEm.isValid();
    const QDateTime onlineEm = horaDoServidor ? operador.onlineEm : QDateTime::currentDateTime();
    arquivo_->Consulta(
        QStringLiteral("insert or replace into operador (banco, login, hash, marca, codusur, "
                       "codcaixa, online_em) values (?, ?, ?, ?, ?, ?, ?)"),
        {banco, operador.login.toUpper(), hashLento(senha.toUtf8()), hashLento(senhaGuardada),
         operador.codusur, operador.codcaixa, onlineEm.toString(Qt::ISODate)});
    if (horaDoServidor) {
        confiaNoServidor(onlineEm);
    } else {
        viu(onlineEm);
    }
}

// An online login's time is the server's: what the file trusts starts again from it. A clock
// once ahead (a time seen, an operator's online login recorded in the future) locks nobody out
// after it is mended; a clock set back below this time is still refused.
void VerificadorLocal::confiaNoServidor(const QDateTime& doServidor) {
    if (!doServidor.isValid()) {
        return;
    }
    arquivo_->Consulta(QStringLiteral("delete from relogio"));
    arquivo_->Consulta(QStringLiteral("insert into relogio (visto) values (?)"),
                       {doServidor.toUTC().toString(Qt::ISODate)});
    // Rows are collected first and updated after finish(), so the select is closed before the
    // writes. An entry dated after the server's time is pulled back to it: server at 10:00, entry
    // at 12:00 from a fast clock, the entry becomes 10:00.
    QSqlQuery q = arquivo_->Consulta(QStringLiteral("select rowid, online_em from operador"));
    QList<qint64> adiante;
    while (q.next()) {
        if (QDateTime::fromString(q.value(1).toString(), Qt::ISODate) > doServidor) {
            adiante << q.value(0).toLongLong();
        }
    }
    q.finish();
    for (const qint64 linha : adiante) {
        arquivo_->Consulta(QStringLiteral("update operador set online_em = ? where rowid = ?"),
                           {doServidor.toString(Qt::ISODate), linha});
    }
}

// Moves the trusted time forward only. With relogio empty MaisRecenteVisto is invalid, and Qt
// orders an invalid QDateTime before any valid one, so the first moment is stored.
void VerificadorLocal::viu(const QDateTime& momento) {
    if (!momento.isValid() || MaisRecenteVisto() >= momento) {
        return;
    }
    arquivo_->Consulta(QStringLiteral("delete from relogio"));
    arquivo_->Consulta(QStringLiteral("insert into relogio (visto) values (?)"),
                       {momento.toUTC().toString(Qt::ISODate)});
}

QDateTime VerificadorLocal::MaisRecenteVisto() const {
    QSqlQuery q = arquivo_->Consulta(QStringLiteral("select visto from relogio"));
    return q.next() ? QDateTime::fromString(q.value(0).toString(), Qt::ISODate) : QDateTime();
}

VerificadorLocal::Resultado VerificadorLocal::Verifica(const QString& banco, const QString& login,
                                                       const QString& senha, const QDateTime& agora,
                                                       int dias, Operador& operador) {
    QSqlQuery q =
        arquivo_->Consulta(QStringLiteral("select hash, codusur, codcaixa, online_em from operador "
                                          "where banco = ? and login = ?"),
                           {banco, login.toUpper()});
    if (!q.next()) {
        // As slow as a known login: the time taken does not tell which logins exist.
        static const QString semOperador = hashLento(QByteArrayLiteral("sem operador"));
        confere(semOperador, senha.toUtf8());
        return Resultado::Desconhecido;
    }
    // operador keeps the login as typed, not upper-cased.
    operador = {login, q.value(1).toString(), q.value(2).toString(),
                QDateTime::fromString(q.value(3).toString(), Qt::ISODate)};
    const QString hash = q.value(0).toString();
    q.finish();
    // The password first: a guesser learns nothing from the age of an entry.
    if (!confere(hash, senha.toUtf8())) {
        return Resultado::SenhaErrada;
    }
    // Refused when the register's clock is more than the tolerance behind the entry's online time
    // or the latest time seen: with 10:00 seen, a clock showing 09:50 is refused whenever the
    // tolerance is under ten minutes.
    const QDateTime limite = agora.addSecs(kToleranciaRelogioSegundos);
    if (limite < operador.onlineEm || limite < MaisRecenteVisto()) {
        return Resultado::RelogioAtrasado;
    }
    // An entry without a readable time, or confirmed online more than dias days before agora, is
    // Antigo: online at day 0 with dias 7 is accepted until the same hour of day 7.
    if (!operador.onlineEm.isValid() || operador.onlineEm.addDays(dias) < agora) {
        return Resultado::Antigo;
    }
    // Only an accepted login advances the trusted clock.
    viu(agora);
    return Resultado::Aceito;
}

void VerificadorLocal::Esquece(const QString& banco, const QString& login) {
    arquivo_->Consulta(QStringLiteral("delete from operador where banco = ? and login = ?"),
                       {banco, login.toUpper()});
}

// An entry is removed when its login is gone from the server's list, blocked, or its marca no
// longer matches the server's stored value (the password changed there), so the old password stops
// working offline.
void VerificadorLocal::Reconcilia(const QString& banco,
                                  const QHash<QString, NoServidor>& operadores) {
    // The shop database compares logins without case, as the login does.
    QHash<QString, NoServidor> porLogin;
    for (auto it = operadores.cbegin(); it != operadores.cend(); ++it) {
        porLogin.insert(it.key().toUpper(), it.value());
    }
    QSqlQuery q = arquivo_->Consulta(
        QStringLiteral("select login, marca from operador where banco = ?"), {banco});
    // Logins are collected and deleted after finish(), so the select is closed before the deletes.
    QStringList sairam;
    while (q.next()) {
        const QString login = q.value(0).toString();
        const auto atual = porLogin.constFind(login);
        if (atual == porLogin.constEnd() || atual->bloqueado ||
            !confere(q.value(1).toString(), atual->senhaGuardada)) {
            sairam << login;
        }
    }
    q.finish();
    for (const QString& login : sairam) {
        arquivo_->Consulta(QStringLiteral("delete from operador where banco = ? and login = ?"),
                           {banco, login});
    }
}

bool VerificadorLocal::Conhece(const QString& banco, const QString& login) const {
    QSqlQuery q =
        arquivo_->Consulta(QStringLiteral("select 1 from operador where banco = ? and login = ?"),
                           {banco, login.toUpper()});
    return q.next();
}

// 0 for a login that never failed or was reset by ZeraFalhas.
int VerificadorLocal::FalhasSeguidas(const QString& login) const {
    QSqlQuery q = arquivo_->Consulta(
        QStringLiteral("select n from falhas_por_login where login = ?"), {login.toUpper()});
    return q.next() ? q.value(0).toInt() : 0;
}

// The first failure inserts 1; each later one adds one to the same row.
void VerificadorLocal::ContaFalha(const QString& login) {
    arquivo_->Consulta(QStringLiteral("insert into falhas_por_login (login, n) values (?, 1) "
                                      "on conflict (login) do update set n = n + 1"),
                       {login.toUpper()});
}

void VerificadorLocal::ZeraFalhas(const QString& login) {
    arquivo_->Consulta(QStringLiteral("delete from falhas_por_login where login = ?"),
                       {login.toUpper()});
}
