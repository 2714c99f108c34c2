#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class Conexao;

// Who may open the dashboard: an operator who may release prices (cadusuario.LiberaPreco 'S',
// not blocked), with the password the register's login takes. A session lasts 12 hours or until
// "Sair". Wrong passwords slow the next attempts of the same login as the register's login
// without the server does (none for the first three, then 2, 4, 8, 16 and at most 30 seconds):
// an attempt that comes before its wait is over is refused unchecked. The attempts are counted
// per operator, as the database finds the login (without regard to case or accents), so that no
// other spelling of a login gets fresh tries. A session ends as soon as its operator is blocked
// or loses the right to release.
class AcessoPainel {
public:
    static constexpr qint64 kDuracaoSessaoSegundos = 12 * 60 * 60;
    // cadusuario.login: a longer login is nobody's and is refused before the database.
    static constexpr int kTamanhoMaximoLogin = 15;
    // Logins that are nobody's whose failures are still kept, at most.
    static constexpr int kMaximoLoginsDesconhecidos = 1000;

    AcessoPainel(Conexao& conexao, QString chaveAES);

    enum class Resultado { Aceito, Recusado, SemPermissao, Aguarde };
    struct Entrada {
        Resultado resultado = Resultado::Recusado;
        QString sessao;          // the new session's token (Aceito)
        int esperaSegundos = 0;  // Aguarde: how long still to wait
        QString Mensagem() const;
    };
    Entrada Entra(const QString& login, const QString& senha, const QDateTime& agora);

    struct Sessao {
        qint64 codusur = 0;
        QString login;
        QDateTime expira;
    };
    // The session of a token, while it lasts and its operator may still enter (read from the
    // database on each call: one read by primary key). Throws ErroBanco.
    std::optional<Sessao> Valida(const QString& token, const QDateTime& agora);
    void Sai(const QString& token);

    // How long the next attempt of `login` must still wait at `agora` (0: it may try now).
    int EsperaRestante(const QString& login, const QDateTime& agora) const;

private:
    struct Falhas {
        int seguidas = 0;
        QDateTime ultima;
    };
    // Whose failures an attempt with `login` counts among: the operator the database finds for
    // it (its lowest codusur), else the login itself in lower case.
    struct Chave {
        qint64 codusur = 0;  // 0: the login is nobody's
        QString login;
    };
    Chave chaveDo(const QString& login) const;
    const Falhas* falhasDa(const Chave& chave) const;
    void contaFalha(const Chave& chave, const QString& login, const QDateTime& agora);
    void esqueceFalhas(const Chave& chave);
    int espera(const Falhas* falhas, const QDateTime& agora) const;
    // The operator is still there, not blocked, and may release.
    bool podeEntrar(qint64 codusur) const;

    Conexao& conexao_;
    QString chaveAES_;
    QHash<QString, Sessao> sessoes_;
    QHash<qint64, Falhas> falhasOperador_;  // by codusur: bounded by the operators
    QHash<QString, Falhas> desconhecidos_;  // by login in lower case: bounded here
};
