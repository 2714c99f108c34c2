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
// an attempt that comes before its wait is over is refused unchecked.
class AcessoPainel {
public:
    static constexpr qint64 kDuracaoSessaoSegundos = 12 * 60 * 60;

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
    // The session of a token, while it lasts.
    std::optional<Sessao> Valida(const QString& token, const QDateTime& agora);
    void Sai(const QString& token);

    // How long the next attempt of `login` must still wait at `agora` (0: it may try now).
    int EsperaRestante(const QString& login, const QDateTime& agora) const;

private:
    struct Falhas {
        int seguidas = 0;
        QDateTime ultima;
    };
    void contaFalha(const QString& login, const QDateTime& agora);

    Conexao& conexao_;
    QString chaveAES_;
    QHash<QString, Sessao> sessoes_;
    QHash<QString, Falhas> falhas_;  // by login in lower case
};
