#pragma once

#include "valores/dinheiro.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class Conexao;
class Query;

// One session of a register: from the opening float counted to the closing count.
struct Turno {
    qint64 id = 0;
    qint64 codusur = 0;  // who opened it
    QString login;       // that operator's login, for the messages
    QDateTime abertoEm;
    std::optional<QDateTime> fechadoEm;     // a closed session's end: its sales end there
    Dinheiro fundo;                         // the float counted at the opening
    std::optional<Dinheiro> fundoAnterior;  // what the previous closing left in the drawer
    QString maquina;                        // the machine that opened it (empty: not recorded)
};

// Cash taken to the safe ('S', sangria) or brought in ('U', suprimento) during a session.
struct MovimentoCaixa {
    char tipo = 'S';
    Dinheiro valor;
    QString motivo;
    QString login;
    QDateTime momento;
};

// A tender type of the closing: what the session's rows say the drawer holds, what was counted
// (nothing for the types that are not counted: PIX, promissory notes...).
struct LinhaFechamento {
    QString tipo;    // cadmoeda.tipo
    QString rotulo;  // "DINHEIRO", "CARTÃO DE CRÉDITO"...
    Dinheiro esperado;
    std::optional<Dinheiro> contado;
    std::optional<Dinheiro> Diferenca() const {
        return contado ? std::optional<Dinheiro>(*contado - esperado) : std::nullopt;
    }
};

// The till's day of one register of a branch, on the shop database. Every write is one
// transaction; the session's row is locked first, so two windows or registers never open,
// move or close the same drawer twice.
class TurnoCaixa {
public:
    // `maquina`: this machine, recorded with the sessions it opens.
    TurnoCaixa(Conexao& conexao, qint64 codfilial, qint64 codcaixa, QString maquina = {});

    // The branch's choice (cadparametos): whether the drawer is controlled, and the difference a
    // cashier may close with before a supervisor must release it.
    struct Parametros {
        bool controla = false;
        Dinheiro limiteDiferenca = Dinheiro::DeTexto(QStringLiteral("10"));
    };
    Parametros LeParametros();

    // The register's open session, if any.
    std::optional<Turno> Aberto();
    // Opens a session with the float counted; the previous closing's float is kept beside it (the
    // opening difference is recorded here, once). Throws ErroBanco when one is open already.
    // `chave`: the opening's key, made when the cashier confirmed it and kept through every retry
    // and delivery: an opening already done under it is not done again.
    Turno Abre(qint64 codusur, Dinheiro fundo, const QDateTime& agora, const QString& chave = {});
    // Whether the command of key `chave` was done on the server (its transaction committed).
    bool Feito(const QString& chave);
    // Whether this register has a session opened by `codusur` at `abertoEm` (to the second)
    // with `fundo`: an opening a journal without keys delivered before.
    bool AberturaRegistrada(qint64 codusur, const QDateTime& abertoEm, Dinheiro fundo);

    // The cash the drawer should hold now: the float, the cash of the session's sales (cash
    // rows are net of change), top-ups, less cash drops.
    Dinheiro DinheiroEsperado(const Turno& turno);
    // The same for every session open now on the shop database (the owner's dashboard), by
    // session (idturno), in one statement.
    static std::map<qint64, Dinheiro> DinheiroEsperadoDosAbertos(Conexao& conexao);
    // A cash drop or top-up of a positive amount, under a key that makes it happen once. A drop
    // larger than the cash the drawer should hold is refused (ErroBanco with that amount).
    // `confereSaldo` false: a drop done at the till without the server, delivered as it was.
    void Movimenta(const Turno& turno, const MovimentoCaixa& movimento, qint64 codusur,
                   const QString& chave, bool confereSaldo = true);
    std::vector<MovimentoCaixa> Movimentos(const Turno& turno);
    // Why a drop of `valor` is refused now (more than the cash the drawer should hold), if it is.
    std::optional<QString> RecusaSangria(const Turno& turno, Dinheiro valor);

    // Per tender type, what the session's rows say (cash with float, drops and top-ups), and
    // what was counted: `contados` by type; the counted types missing from it count as 0.
    std::vector<LinhaFechamento> Confere(const Turno& turno,
                                         const std::map<QString, Dinheiro>& contados);
    // A count whose expected amounts the cashier has seen: recorded as the session's next count
    // (unless it is the last one again), so that a recount never replaces it. Returns the counts
    // recorded so far.
    int RegistraContagem(const Turno& turno, const std::vector<LinhaFechamento>& linhas,
                         const QDateTime& agora);
    // The session's recorded counts, oldest first, by tender type.
    std::vector<std::map<QString, Dinheiro>> Contagens(const Turno& turno);
    // The first recorded count's total difference (nothing before a count was compared).
    std::optional<Dinheiro> DiferencaDaPrimeiraContagem(const Turno& turno);

    // The sum of the counted types' differences.
    static Dinheiro DiferencaTotal(const std::vector<LinhaFechamento>& linhas);
    // A difference beyond the limit, either sign, needs a supervisor's release.
    static bool PrecisaLiberacao(Dinheiro diferenca, Dinheiro limite) {
        return diferenca > limite || -diferenca > limite;
    }
    // The difference a closing stands for (the one a supervisor releases): the first count's
    // when it needed a release that the closing's count (a recount) would not need, since a
    // recount never undoes what the first count found; else the closing's count's own.
    static Dinheiro DiferencaDoFechamento(std::optional<Dinheiro> primeira, Dinheiro doFechamento,
                                          Dinheiro limite) {
        return primeira && PrecisaLiberacao(*primeira, limite) &&
                       !PrecisaLiberacao(doFechamento, limite)
                   ? *primeira
                   : doFechamento;
    }
    // The tender types the cashier counts, in the window's order.
    static const std::vector<std::pair<QString, QString>>& TiposContados();

    // Closes the session with its count, writing the rows of `linhas` (as Confere gave them)
    // and what stays in the drawer; `supervisor` when one released the difference. Throws
    // ErroBanco when the session was closed meanwhile.
    void Fecha(const Turno& turno, const std::vector<LinhaFechamento>& linhas, Dinheiro ficaNoCaixa,
               qint64 codusur, std::optional<qint64> supervisor, const QDateTime& agora,
               const QString& chave = {});

    // The register's last closing as it was written, for printing it again.
    struct Fechado {
        Turno turno;
        QDateTime fechadoEm;
        Dinheiro ficaNoCaixa;
        QString supervisor;  // who released the difference, when one did
        std::vector<LinhaFechamento> linhas;
        std::optional<Dinheiro> diferencaPrimeiraContagem;  // none when nothing was compared
    };
    std::optional<Fechado> UltimoFechado();
    // A closed session of this register as it was written (nothing when it is not closed).
    std::optional<Fechado> Fechamento(qint64 idturno);
    // The register's open session, else its last one (its slips can be printed again).
    std::optional<Turno> UltimoTurno();

    // The session's sales: finished, and cancelled (at the till, kept in the register's record
    // of cancellations, or by the back office), and the items cancelled on their own.
    struct Vendas {
        int finalizadas = 0;
        int canceladas = 0;
        Dinheiro valorCanceladas;
        int itensCancelados = 0;
        Dinheiro valorItensCancelados;
        // Sales of this register still open (number, amount so far): left behind by a register
        // stopped mid-sale, never counted as sold.
        std::vector<std::pair<qint64, Dinheiro>> abertas;
        bool operator==(const Vendas&) const = default;
    };
    Vendas VendasDoTurno(const Turno& turno);

private:
    std::map<QString, Dinheiro> somasDasFormas(const Turno& turno);
    QString vendasDoTurno(const Turno& turno);
    // Whether the session's sales are told apart by the machine that opened them.
    bool daMaquina(const Turno& turno);
    std::vector<std::pair<qint64, Dinheiro>> vendasAbertas(const Turno& turno);
    static QString vendaDoTurno(const QString& aberto, const QString& fechado, const QString& caixa,
                                const QString& maquina = {});
    // The condition that a sale (`pedido`, the table's alias) is of the session.
    static QString periodoDoTurno(const QString& pedido, const QString& aberto,
                                  const QString& fechado);
    // Binds the session's :aberto, :fechado and :caixa.
    void ligaTurno(Query& q, const Turno& turno) const;
    void travaAberto(const Turno& turno);
    void registraFeito(const QString& chave, const QString& tipo, const QDateTime& agora);
    std::optional<Turno> leTurno(const QString& resto);
    std::optional<Fechado> leFechado(const QString& resto, qint64 idturno);

    Conexao& conexao_;
    qint64 codfilial_;
    qint64 codcaixa_;
    QString maquina_;
};
