#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ArquivoSqlite;

// The register's journal of what it sold while the shop database could not be reached: every
// command of a sale is written here (SQLite in WAL mode with a full sync at each write) before
// the window shows its effect, so a register killed or powered off comes back with its open sale
// and every finished sale still to be delivered. A file that only the operator's account can read.
//
// The journal has a key of its own, made with the file, and remembers the machine it was made on:
// a sale is named in the shop database by that key, its local number and when it was opened, so
// that a journal restored from a backup or copied numbers its new sales again without taking
// them for sales already delivered. Each command records when, by which operator and on which
// register it was done: a delivered sale is booked with those.
class DiarioLocal {
public:
    // PostaDeLado: a sale the server refused that a supervisor set aside with a reason.
    enum class Situacao { Aberta, Encerrada, Cancelada, Entregue, PostaDeLado };
    // Who works the register: written with each command.
    struct Autor {
        QString codusur;
        QString login;
        QString codcaixa;
    };
    struct Comando {
        qint64 id = 0;
        QString tipo;
        QJsonObject dados;
        QDateTime feitoEm;
        Autor autor;  // empty in journals written before it was recorded
    };
    struct Venda {
        qint64 local = 0;  // the journal's own sequence
        Situacao situacao = Situacao::Aberta;
        QDateTime abertaEm;
        qint64 numped = 0;  // the real number, once delivered
        QString erro;       // why the last delivery failed
        QString codcaixa;   // the register it was sold on
        // The key it is delivered under instead of the journal's: a sale a supervisor sent again
        // as a new one (its first key taken by another sale on the server).
        QString chaveEntrega;
        // Its number within the register's day (AbreVenda); 0 for a sale written before
        // journals gave one, whose number is its local one.
        qint64 numero = 0;
        // The number the receipt printed: "C<register>-<numero>", unique across the shop's
        // registers and within a register's day whatever became of its journals ("C<numero>"
        // for a sale of a journal that did not record its register).
        QString Provisorio() const;
    };

    // Opens the journal, creating it when missing. Throws std::runtime_error when it cannot.
    explicit DiarioLocal(const QString& caminho);
    ~DiarioLocal();
    DiarioLocal(const DiarioLocal&) = delete;
    DiarioLocal& operator=(const DiarioLocal&) = delete;

    static QString CaminhoPadrao();
    // The till's clock the journal writes its times with (replaced by tests).
    std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };
    const QString& Chave() const { return chave_; }
    // The commands written from now on are this operator's, on this register.
    void DefineAutor(const Autor& autor) { autor_ = autor; }
    const Autor& AutorAtual() const { return autor_; }
    // This machine, as the journal names the one it was made on.
    static QString MaquinaAtual();
    // A journal copied or restored onto another machine than the one it was made on: its sales
    // are delivered only once a person has said they are this register's (Adota).
    // Read from the file each time: another process may have taken it meanwhile.
    bool DeOutraMaquina() const;
    void Adota();

    // Runs `escritas` as one SQLite transaction: a power cut, a full disk or an error half-way
    // leaves none of them. Not nested.
    void EmTransacao(const std::function<void()>& escritas);
    // A new open sale, numbered within the register's day by the clock (Venda::numero). Inside
    // EmTransacao, so that two processes never give one number twice.
    qint64 AbreVenda();
    void Registra(qint64 venda, const QString& tipo, const QJsonObject& dados);
    void Encerra(qint64 venda);
    void Cancela(qint64 venda);
    // Delivered to the shop database under the real number `numped`.
    void MarcaEntregue(qint64 venda, qint64 numped);
    void MarcaErro(qint64 venda, const QString& erro);
    // A held sale settled by a supervisor (`resolucao`: who, when, why): delivered as a new sale
    // under a key of its own, or set aside, never delivered.
    void EntregaComoNova(qint64 venda, const QJsonObject& resolucao);
    // Whether the sale is still held (refused, neither delivered nor settled since).
    bool Retida(qint64 venda) const;
    void PoeDeLado(qint64 venda, const QJsonObject& resolucao);

    // A command of the drawer taken without the server ("abre" with the float, "S" a cash drop,
    // "U" a top-up), with when and by whom; its key names it in the shop database, so that it is
    // delivered once. The key is the command's own, made when the cashier confirmed it (a new
    // one when none is given): never a row number, which a journal restored from a backup
    // would hand out again.
    struct ComandoGaveta {
        qint64 id = 0;
        QString tipo;
        QJsonObject dados;
        QDateTime feitoEm;
        Autor autor;
        QString chave;
        // False for a row written before the commands had keys of their own: its key is made
        // from the journal's and the row's number, and the server never recorded it as done.
        bool chavePropria = true;
    };
    QString RegistraGaveta(const QString& tipo, const QJsonObject& dados,
                           const QString& chave = {});
    // A new key for a command of the drawer.
    static QString NovaChave();
    QList<ComandoGaveta> GavetaPendente() const;
    void MarcaGavetaEntregue(qint64 id);

    // The register's drawer as the server last said it was (its open session's number, when it
    // was opened, by whom, its float; `aberto` false: closed), so that a register restarted
    // without the server knows its drawer is open and asks for no float again.
    void GuardaGaveta(const QString& codcaixa, const QJsonObject& estado);
    std::optional<QJsonObject> GavetaVista(const QString& codcaixa) const;

    // The sale left open by the register now at work (after a restart, the one the cashier goes
    // on with).
    std::optional<Venda> VendaAberta() const;
    std::optional<Venda> Le(qint64 venda) const;
    // The shop database's sales that the journal's sales went on with (begun online, carried
    // through an outage): their end is the journal's, whatever became of them here.
    QSet<qint64> VendasDoServidor() const;
    QList<Comando> Comandos(qint64 venda) const;
    // Finished or cancelled sales not yet delivered, oldest first.
    QList<Venda> Pendentes() const;

private:
    QString agora() const;
    qint64 numeroDoDia(const QTime& hora, const QString& dia) const;
    void reparaVendasTerminadas();
    void acrescentaColunas();
    bool temColuna(const QString& tabela, const QString& coluna) const;
    void executa(const QString& sql, const QVariantList& valores = {}) const;
    std::unique_ptr<ArquivoSqlite> arquivo_;
    QString chave_;
    Autor autor_;
};
