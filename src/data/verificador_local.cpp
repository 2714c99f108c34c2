/*
 * Keeps a local SQLite table with one entry per database and upper-cased login. Each entry holds
 * Argon2id hashes of the operator's password and of the password the server stores for them, plus
 * their codes and online_em time. Registra writes an entry, Verifica checks a login against it,
 * and Reconcilia drops entries the server no longer backs. A one-row table counts consecutive
 * failures, which ContaFalha raises and ZeraFalhas clears.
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
constexpr size_t kMemoria = 48u * 1024 * 1024;

// libsodium's string carries the algorithm, the parameters and a fresh random salt. So the same
// secret never gives the same text twice, and verification reads the parameters back from the
// string.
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

// Also false when libsodium cannot start or the stored text is not a valid hash, so such an entry
// counts as a mismatch.
bool confere(const QString& hash, const QByteArray& segredo) {
    const QByteArray h = hash.toLatin1();
    return sodium_init() >= 0 &&
           crypto_pwhash_str_verify(h.constData(), segredo.constData(),
                                    static_cast<unsigned long long>(segredo.size())) == 0;
}

}  // namespace

VerificadorLocal::VerificadorLocal(const QString& caminho) {
    arquivo_ = ArquivoSqlite::AbreDoDono(caminho);
    // WAL mode lets another connection read the file while one writes. The 5000 ms busy timeout
    // makes a locked file wait instead of failing at once.
    arquivo_->Consulta(QStringLiteral("pragma journal_mode=wal"));
    arquivo_->Consulta(QStringLiteral("pragma busy_timeout=5000"));
    arquivo_->Consulta(
        QStringLiteral("create table if not exists operador (banco text not null, login text "
                       "not null, hash text not null, marca text not null, codusur text, "
                       "codcaixa text, online_em text not null, primary key (banco, login))"));
    arquivo_->Consulta(QStringLiteral("create table if not exists falhas (n integer not null)"));
}

VerificadorLocal::~VerificadorLocal() = default;

QString VerificadorLocal::CaminhoPadrao() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/pdv-lumira/operadores.sqlite");
}

void VerificadorLocal::Registra(const QString& banco, const Operador& operador,
                                const QString& senha, const QByteArray& senhaGuardada) {
    // Insert or replace on the key (banco, login) makes a second registration of the same login
    // overwrite the first.
    arquivo_->Consulta(
        QStringLiteral("insert or replace into operador (banco, login, hash, marca, codusur, "
                       "codcaixa, online_em) values (?, ?, ?, ?, ?, ?, ?)"),
        {banco, operador.login.toUpper(), hashLento(senha.toUtf8()), hashLento(senhaGuardada),
         operador.codusur, operador.codcaixa, operador.onlineEm.toString(Qt::ISODate)});
}

VerificadorLocal::Resultado VerificadorLocal::Verifica(const QString& banco, const QString& login,
                                                       const QString& senha, const QDateTime& agora,
                                                       int dias, Operador& operador) const {
    QSqlQuery q =
        arquivo_->Consulta(QStringLiteral("select hash, codusur, codcaixa, online_em from operador "
                                          "where banco = ? and login = ?"),
                           {banco, login.toUpper()});
    if (!q.next()) {
        return Resultado::Desconhecido;
    }
    // The operator is filled before the password check, with the login as typed, so it is set even
    // on SenhaErrada.
    operador = {login, q.value(1).toString(), q.value(2).toString(),
                QDateTime::fromString(q.value(3).toString(), Qt::ISODate)};
    const QString hash = q.value(0).toString();
    q.finish();
    // The password first: a guesser learns nothing from the age of an entry.
    if (!confere(hash, senha.toUtf8())) {
        return Resultado::SenhaErrada;
    }
    // For example, online at 10:00 on day 1 with dias 7 is accepted up to 10:00 on day 8. An
    // online_em text that does not parse counts as Antigo.
    if (!operador.onlineEm.isValid() || operador.onlineEm.addDays(dias) < agora) {
        return Resultado::Antigo;
    }
    return Resultado::Aceito;
}

void VerificadorLocal::Reconcilia(const QString& banco,
                                  const QHash<QString, NoServidor>& operadores) {
    // The shop database compares logins without case, as the login does.
    QHash<QString, NoServidor> porLogin;
    for (auto it = operadores.cbegin(); it != operadores.cend(); ++it) {
        porLogin.insert(it.key().toUpper(), it.value());
    }
    QSqlQuery q = arquivo_->Consulta(
        QStringLiteral("select login, marca from operador where banco = ?"), {banco});
    // Logins to drop are gathered first and deleted only after the select is finished, so no row
    // is removed while the read is open.
    QStringList sairam;
    while (q.next()) {
        const QString login = q.value(0).toString();
        const auto atual = porLogin.constFind(login);
        // An entry is dropped when its login is absent from the server's list, is blocked, or its
        // marca no longer verifies against the password the server stores now. The salted hash can
        // only be verified, not compared as text.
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

int VerificadorLocal::FalhasSeguidas() const {
    QSqlQuery q = arquivo_->Consulta(QStringLiteral("select n from falhas"));
    // No row means no failure has been counted yet.
    return q.next() ? q.value(0).toInt() : 0;
}

void VerificadorLocal::ContaFalha() {
    // Deleting before inserting keeps the table at a single row.
    const int n = FalhasSeguidas() + 1;
    arquivo_->Consulta(QStringLiteral("delete from falhas"));
    arquivo_->Consulta(QStringLiteral("insert into falhas (n) values (?)"), {n});
}

void VerificadorLocal::ZeraFalhas() {
    arquivo_->Consulta(QStringLiteral("delete from falhas"));
}
