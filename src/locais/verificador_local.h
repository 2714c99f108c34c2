#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class ArquivoSqlite;

// What lets an operator log in while the shop database does not answer (a register switched on
// during an outage): for each operator who logged in online on this register, a slow salted hash
// of the password typed then (Argon2id, about a tenth of a second here) and the session the login
// gave. Never the shop's encrypted password or its key: a stolen file costs a slow hash per guess.
// A SQLite file that only the operator's account can read, in its data folder.
//
// A password changed, an operator removed or blocked online takes effect at the next online
// login or at the next refresh of the local copy (Reconcilia), which compares a second slow hash,
// of the password as the shop database stores it, with what the database holds now.
class VerificadorLocal {
public:
    struct Operador {
        QString login;
        QString codusur;
        QString codcaixa;
        QDateTime onlineEm;  // the last online login on this register
    };
    // What the shop database holds of an operator now (Reconcilia).
    struct NoServidor {
        QByteArray senhaGuardada;  // cadusuario.senha as stored (encrypted or not)
        bool bloqueado = false;    // status "N"
    };

    // Opens the file, creating it when missing. Throws std::runtime_error when it cannot.
    explicit VerificadorLocal(const QString& caminho);
    ~VerificadorLocal();
    VerificadorLocal(const VerificadorLocal&) = delete;
    VerificadorLocal& operator=(const VerificadorLocal&) = delete;

    // ~/.local/share/pdv-lumira/operadores.sqlite
    static QString CaminhoPadrao();

    // After an online login of `banco`'s operator: keeps the verifier of the password typed.
    // `operador.onlineEm` is the server's time of the login: what the file trusts of the clock
    // starts again from it (a time seen ahead of it, by a clock once ahead, is forgotten). Null
    // when the server's time could not be read: the login is recorded at this register's clock,
    // which may raise what the file trusts but never lowers it (a clock set back stays refused).
    void Registra(const QString& banco, const Operador& operador, const QString& senha,
                  const QByteArray& senhaGuardada);
    // While the server does not answer: the operator whose password this is, when they logged
    // in online on this register within `dias` days of `agora`. An unknown login costs the same
    // slow hash as a known one. A clock set back (before the operator's last online login, or
    // before the latest time this file has seen) is RelogioAtrasado: no age can be trusted.
    enum class Resultado { Aceito, SenhaErrada, Desconhecido, Antigo, RelogioAtrasado };
    Resultado Verifica(const QString& banco, const QString& login, const QString& senha,
                       const QDateTime& agora, int dias, Operador& operador);
    // Drops the operators that the shop database `banco` no longer has as they were.
    void Reconcilia(const QString& banco, const QHash<QString, NoServidor>& operadores);
    // The shop database refused this login (a wrong or changed password, a blocked operator):
    // no login without the server until the next online one.
    void Esquece(const QString& banco, const QString& login);
    bool Conhece(const QString& banco, const QString& login) const;
    // The latest time of this register's clock the file has seen (null when none).
    QDateTime MaisRecenteVisto() const;
    // How far a clock may be behind the times seen before it counts as set back.
    static constexpr int kToleranciaRelogioSegundos = 10 * 60;

    // Wrong passwords in a row for a login name, kept across restarts (the wait before its next
    // attempt grows); one name's failures do not make another's wait.
    int FalhasSeguidas(const QString& login) const;
    void ContaFalha(const QString& login);
    void ZeraFalhas(const QString& login);

private:
    void viu(const QDateTime& momento);
    void confiaNoServidor(const QDateTime& doServidor);
    std::unique_ptr<ArquivoSqlite> arquivo_;
};
