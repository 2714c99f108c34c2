#pragma once

#include "ligacao_servidor.h"
#include "resposta.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class ErroBanco;
class QSqlError;
class QElapsedTimer;

// The register's one connection to the shop's MySQL/MariaDB server (its own client,
// LigacaoServidor), or to a local SQLite file. Every query runs on it.
class Conexao {
public:
    Conexao();
    ~Conexao();
    // A connection to a local SQLite file instead of a server, read only (the register's local
    // copy for selling through an outage); Connect opens the file at `caminho`.
    static std::unique_ptr<Conexao> ArquivoLocal(const QString& caminho);
    bool Local() const { return local_; }
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    QString Server = QStringLiteral("localhost");
    // Further servers of the same data (the nodes of a cluster): when the one in use does not
    // answer, a connection goes to the next, in order. Empty: Server alone. A name may carry its
    // own port ("HOST:PORT").
    QStringList Servidores;
    int Port = 3306;
    QString Database;
    QString Username = QStringLiteral("root");
    QString Password;
    // The account's other passwords, tried in turn when the server refuses Password (a shop
    // moving from one to the other); the one it takes becomes Password.
    QStringList OutrasSenhas;
    // Unix socket used when Server is "localhost"; empty for the client library's default.
    QString Socket;
    // The shop's certificate authority (a PEM file). Set: a connection over the network is
    // encrypted, and the register's own client refuses, before the login leaves, a server that
    // offers no encryption, a certificate the authority did not sign and one made out to another
    // name than the server's (as a server that does not answer: the register goes on in
    // contingency). The local socket is no network: it is used as it is.
    QString CA;
    // False: the certificate is checked by the authority of CA alone, whatever name it was made
    // out to (the technician's tool, while it makes the server's certificate anew for a new
    // address). The register always checks the name.
    bool ConfereNomeDoServidor = true;
    // The register's settings file (pdv-lumira.conf), read again when the server refuses the
    // account of a running register: the technician may have copied a new one since it started.
    // Empty: not read (the technician's tool, the tests).
    QString ArquivoCredenciais;
    // How long connecting, and every read or write of a statement, may wait for the server: a
    // server that does not answer is an outage after that, never a window held for good.
    int TempoLimiteConexaoSegundos = 5;

    // Runs BeforeConnect, opens the connection (to Server, else to the next of Servidores that
    // answers) and runs AfterConnect. Throws ErroBanco when no server can be reached (with
    // MensagemSemConexao) or the login is refused; whatever AfterConnect throws passes through.
    void Connect();
    // Connect for a register that is already running (after an outage; the background work's
    // own connections): when the server refuses the account, the settings file is read again
    // and, when it changed, tried; a refusal still is ErroBanco::RecusaDaConta, in the register's
    // words (the password, or TLS the account now requires), an outage for the register.
    void Reconecta();
    void Disconnect();
    // Takes the servers, database, login and time limit of another connection (a connection of
    // its own for work that runs apart: a longer report, the background search).
    void CopiaParametros(const Conexao& outra);
    bool Connected() const;

    std::function<void()> BeforeConnect;
    std::function<void()> AfterConnect;
    // Sees every statement text before it is sent (diagnostics and tests). Values of bound
    // parameters are not part of the text.
    std::function<void(const QString&)> AoExecutar;
    // Runs after each COMMIT the server confirmed (tests make it throw: a reply that was lost).
    std::function<void()> AposConfirmar;
    // Told when a connection lost in an outage has been opened again (the status line says so),
    // and just before it is (what named the old connection on the server no longer does).
    std::function<void()> AoReconectar;
    std::function<void()> AntesDeReconectar;

    // The register's words for an outage, naming the server.
    QString MensagemSemConexao() const;
    // Whether a command that failed after waiting this long may try once more within its time
    // limit: a server that was simply gone fails at once; one that does not answer used it up.
    bool HaTempoParaRepetir(const QElapsedTimer& desde) const;
    // A transaction is open on the connection (a read cut there is not repeated on its own).
    bool EmTransacao() const { return emTransacao_; }
    // The server is a node of a Galera cluster. Such a node may roll an open transaction back on
    // its own, while its statements run (another node's write to the same rows won), and the
    // statements after it would then run one by one outside any transaction, each committed, and
    // the COMMIT would answer that all went well. On such a node every statement of a transaction
    // goes behind a guard that stops the batch once the transaction is gone, and the COMMIT is
    // checked by the node's count of the session's written transactions: a transaction that
    // wrote and was not committed is a write conflict (1213), run again whole.
    bool NoCluster() const { return noCluster_; }

    // The local file's database (a connection to the server has none).
    QSqlDatabase& Banco() { return banco_; }
    // The cipher of the link to the server; empty when it is not encrypted.
    QString Cifra() const { return ligacao_.Cifra(); }
    // Runs `sql` as it stands (no values written in, nothing waiting sent with it): a statement
    // of the register's own or a script's. Throws ErroBanco.
    void ExecutaTexto(const QString& sql);
    void NotificaExecucao(const QString& texto) const;

    // A statement that failed because the server went away leaves the connection marked lost;
    // the next statement first connects again (a failed write is never repeated on its own).
    void RegistraErro(int codigoServidor);
    // A statement's failure: registered (RegistraErro), and an outage put in the register's
    // words (MensagemSemConexao) with the server's own error number.
    ErroBanco Falha(const QSqlError& erro);
    ErroBanco Falha(const ErroBanco& erro);
    void ReconectaSePerdida();
    // Grows with every connection opened: statements prepared on an older one are prepared again.
    int Geracao() const { return geracao_; }

    // On the server, a statement's values travel written into its text as literals (texts
    // escaped by the client library's routine): statements of a batch go in one round trip.
    // The local SQLite files keep prepared statements.
    bool ValoresNoTexto() const { return !local_; }
    // `sql` with its ":nome" placeholders replaced by the literals of `valores` (null when
    // missing).
    QString ComValores(const QString& sql, const QHash<QString, QVariant>& valores) const;
    // Statements of the open transaction that need no answer of their own (its START
    // TRANSACTION, writes whose counts nobody reads) wait here and travel with the next
    // statement sent, in the same round trip (at the end, just before the COMMIT); an error of
    // theirs is that statement's error. Without a transaction, or on a local file, `sql` runs
    // at once.
    // `rotulo` names the statement in the log when the server refuses it (its text without the
    // values, which may be a customer's data).
    void Adia(const QString& sqlComValores, const QString& rotulo);
    // Sends `sql` (one statement or several separated by ";", values written in) after the
    // statements waiting, in one round trip, and leaves RespostaAtual() on the answer to the first
    // statement of `sql`. Throws ErroBanco (Falha) with the first error; the statements after
    // it did not run. Only on the server.
    void Envia(const QString& sql, const QString& rotulo);
    Resposta& RespostaAtual() { return ligacao_.Atual(); }
    // Moves RespostaAtual() to the next statement's answer of the batch; throws ErroBanco when that
    // statement was refused or there is none.
    void ProximaResposta(const QString& rotulo);
    // Once the caller has read the last statement's result: a batch that answered with more
    // results than it had statements (a statement hidden in a value), or whose extra result was
    // an error, never passes unnoticed. Throws ErroBanco.
    void SemResultadoAMais(const QString& rotulo);
    // The rows of reads kept for Query::OpenLembrado, by statement with its values.
    struct Lembranca {
        QStringList nomes;
        std::vector<QMetaType> tipos;
        std::vector<std::vector<QVariant>> linhas;
    };
    const Lembranca* Lembrado(const QString& sqlComValores) const;
    void Lembra(const QString& sqlComValores, Lembranca lembranca);
    void EsqueceLembrancas() { lembrancas_.clear(); }
    // A read of the open transaction that waits as the writes do (Query::OpenAdiado): `recebe`
    // takes its answer when the statements waiting are sent. Forgotten when its owner goes.
    void AdiaLeitura(const QString& sqlComValores, const QString& rotulo, const void* dono,
                     std::function<void(Resposta&)> recebe);
    void EsqueceLeitura(const void* dono);

    // The transaction's ends: the statements still waiting are sent, then the COMMIT alone (so
    // that only a cut COMMIT leaves in doubt whether it happened, and a cut before it runs the
    // transaction again), or `comOsComandos` with them in one round trip; nothing when nothing
    // was sent. A ROLLBACK only when something reached the server.
    void IniciaTransacao();
    void ConfirmaTransacao(bool comOsComandos = false);
    void DesfazTransacao();

    // A local file's prepared statement of a text, prepared once per connection and reused by
    // every query that runs the same text, with the names and types of its result columns once
    // they were read (they are bound when the statement is prepared, so they hold as long as it).
    // Throws ErroBanco when the file's engine refuses it.
    struct Preparada {
        explicit Preparada(const QSqlDatabase& banco) : consulta(banco) {}
        QSqlQuery consulta;
        bool colunasLidas = false;
        QStringList nomes;
        std::vector<QMetaType> tipos;
    };
    Preparada& Prepara(const QString& texto);

private:
    explicit Conexao(bool local);
    void abreComAsSenhas(int segundosParaConectar);
    void exigeTls();
    void abre(int segundosParaConectar);
    void abreServidor(int segundosParaConectar);
    LigacaoServidor::Destino destino(int segundosParaConectar) const;
    bool releCredenciais();
    ErroBanco recusaDaConta(const ErroBanco& recusa);
    ErroBanco recusa(const QString& rotulo);
    void registraLigacao();
    int metadeDoLimite() const;
    void abreArquivoLocal();
    bool local_ = false;
    bool perdida_ = false;
    bool emTransacao_ = false;
    struct Adiado {
        QString sql;
        QString rotulo;
        const void* dono = nullptr;             // of a read
        std::function<void(Resposta&)> recebe;  // which takes its answer
    };
    // On a cluster node (conexao_cluster.cpp): the transaction's statements with their guards,
    // the start's own read of the session's last written transaction, the COMMIT checked.
    std::vector<Adiado> comGuardas(std::vector<Adiado> lista);
    void iniciaNoCluster();
    void enviaCommit();
    void desfazNoCluster();
    void notaEscrita();
    bool noCluster_ = false;
    bool escreveuNaTransacao_ = false;
    QString gtidNoInicio_;
    size_t adiadosDoInicio_ = 0;  // what IniciaTransacao put among adiados_
    std::vector<Adiado> adiados_;
    QHash<QString, Lembranca> lembrancas_;
    bool inicioAdiado_ = false;  // the START TRANSACTION still waits among adiados_
    int geracao_ = 0;
    QHash<QString, std::shared_ptr<Preparada>> preparadas_;

    QString nome_;
    QSqlDatabase banco_;  // a local file's
    LigacaoServidor ligacao_;
    // The last link logged (server, cipher) and the last refusal, each logged once.
    QString ligacaoRegistrada_;
    QString ultimaRecusa_;
};
