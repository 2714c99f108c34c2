#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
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
// The journal has a key of its own, made with the file: a sale is named in the shop database by
// that key and its local number, which no other register or journal can repeat.
class DiarioLocal {
public:
    enum class Situacao { Aberta, Encerrada, Cancelada, Entregue };
    struct Comando {
        qint64 id = 0;
        QString tipo;
        QJsonObject dados;
        QDateTime feitoEm;
    };
    struct Venda {
        qint64 local = 0;  // the provisional number (the journal's own sequence)
        Situacao situacao = Situacao::Aberta;
        QDateTime abertaEm;
        qint64 numped = 0;  // the real number, once delivered
        QString erro;       // why the last delivery failed
    };

    // Opens the journal, creating it when missing. Throws std::runtime_error when it cannot.
    explicit DiarioLocal(const QString& caminho);
    ~DiarioLocal();
    DiarioLocal(const DiarioLocal&) = delete;
    DiarioLocal& operator=(const DiarioLocal&) = delete;

    static QString CaminhoPadrao();
    const QString& Chave() const { return chave_; }

    // Runs `escritas` as one SQLite transaction: a power cut, a full disk or an error half-way
    // leaves none of them. Not nested.
    void EmTransacao(const std::function<void()>& escritas);
    qint64 AbreVenda();
    void Registra(qint64 venda, const QString& tipo, const QJsonObject& dados);
    void Encerra(qint64 venda);
    void Cancela(qint64 venda);
    // Delivered to the shop database under the real number `numped`.
    void MarcaEntregue(qint64 venda, qint64 numped);
    void MarcaErro(qint64 venda, const QString& erro);

    // The sale left open (after a restart, the one the cashier goes on with).
    std::optional<Venda> VendaAberta() const;
    std::optional<Venda> Le(qint64 venda) const;
    QList<Comando> Comandos(qint64 venda) const;
    // Finished or cancelled sales not yet delivered, oldest first.
    QList<Venda> Pendentes() const;

private:
    void reparaVendasTerminadas();
    void executa(const QString& sql, const QVariantList& valores = {}) const;
    std::unique_ptr<ArquivoSqlite> arquivo_;
    QString chave_;
};
