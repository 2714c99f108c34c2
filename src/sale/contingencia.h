#pragma once

#include "data/diario_local.h"
#include "lista_itens.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Conexao;
class Dialogos;

// Selling while the shop database cannot be reached (contingência): the register's reads go to
// its local copy, every command of the sale is written to the journal before the window shows
// it, and the sale in course is kept here as its list shows it. The journal's sales are delivered
// to the shop database later (EntregaContingencia).
class Contingencia {
public:
    static constexpr const char* kAviso = "CONTINGÊNCIA";

    // The files of the local copy and of the journal.
    Contingencia(QString retrato, QString diario);
    ~Contingencia();
    Contingencia(const Contingencia&) = delete;
    Contingencia& operator=(const Contingencia&) = delete;

    bool Ativa() const { return ativa_; }
    // The shop database the register works on: a copy made from another database or branch is
    // never sold from. Unset: any copy (tests of the journal alone).
    struct Origem {
        QString banco;
        QStringList servidores;
        qint64 codfilial = 0;
    };
    void DefineOrigem(Origem origem) { origem_ = std::move(origem); }
    // Starts selling from the local copy; false when there is none, or it is another shop's or
    // branch's (the outage then stands).
    bool Entra();
    // When the copy in use was made.
    const QDateTime& CopiaFeitaEm() const { return copiaFeitaEm_; }
    // A copy older than this many hours is warned of when contingency begins.
    int HorasCopiaAntiga = 24;
    // Back to the shop database (between sales only).
    void Sai();
    Conexao& Leitura();
    DiarioLocal& Diario();

    // The sale in course: 0 when none. Its number in the journal is the provisional number.
    qint64 VendaLocal() const { return vendaLocal_; }
    QString NumeroProvisorio() const { return provisorio_; }
    // The commands written from now on are this operator's, on this register.
    void DefineAutor(const DiarioLocal::Autor& autor);
    // Opens the sale: a new one (numpedOnline 0) or the online sale `numpedOnline` that the
    // outage interrupted, with the items its list showed.
    void AbreVenda(qint64 numpedOnline, const std::vector<ListaItens::Item>& itens);
    // The open sale of the journal after a restart; false when there is none.
    bool RetomaVenda();
    // The item added to the sale, with the number the list shows it by (below zero).
    qint64 AcrescentaItem(qint64 codprod, const QString& descricao, const QString& und,
                          const QString& qt, double punit);
    // False when the list holds no item `coditem`.
    bool CancelaItem(qint64 coditem);
    void CancelaVenda();
    // What the payment window took (RegistraPagamento), to be done again at delivery; `final`
    // when it finishes the sale (the closing), which then waits for delivery.
    void RegistraPagamento(const QJsonObject& pagamento, bool final);
    // The sale the last closing finished, for its receipt.
    struct VendaEncerrada {
        qint64 local = 0;
        QString provisorio;
        qint64 numpedOnline = 0;
        std::vector<ListaItens::Item> itens;
        QJsonObject pagamento;
    };
    const VendaEncerrada& UltimaEncerrada() const { return ultimaEncerrada_; }
    // The list's rows (ListaItens::Carrega).
    std::vector<std::vector<QVariant>> Linhas() const;
    qint64 NumpedOnline() const { return numpedOnline_; }
    // A journal made on another machine (copied, restored): asks whether its sales are this
    // register's; true when the answer took it (its sales are then delivered).
    bool AdotaDiarioSePedido(Dialogos& dialogos);
    // For the cashier: the journal's sales waiting for the server, each with the reason the
    // server refused it, if it did.
    QString ResumoPendentes();

private:
    void aplica(const QString& tipo, const QJsonObject& dados);

    QString caminhoRetrato_;
    QString caminhoDiario_;
    std::unique_ptr<Conexao> leitura_;
    std::unique_ptr<DiarioLocal> diario_;
    bool ativa_ = false;
    Origem origem_;
    QDateTime copiaFeitaEm_;
    qint64 vendaLocal_ = 0;
    QString provisorio_;
    DiarioLocal::Autor autor_;
    qint64 numpedOnline_ = 0;
    VendaEncerrada ultimaEncerrada_;
    std::vector<ListaItens::Item> itens_;
};
