#pragma once

#include "lista_itens.h"
#include "locais/diario_local.h"
#include "valores/dinheiro.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class Conexao;

// Selling while the shop database cannot be reached (contingência), as the register reaches it:
// reads go to the local copy, every command of the sale is written to the journal before the
// window shows it. The register and the payment know only this; contingency/ implements it
// (Contingencia), with the delivery of the journal's sales to the shop database.
class ContingenciaDoCaixa {
public:
    static constexpr const char* kAviso = "CONTINGÊNCIA";

    virtual ~ContingenciaDoCaixa() = default;

    virtual bool Ativa() const = 0;
    // Starts selling from the local copy; false when there is none, or it is another shop's or
    // branch's (the outage then stands).
    virtual bool Entra() = 0;
    // When the copy in use was made.
    virtual const QDateTime& CopiaFeitaEm() const = 0;
    // A copy older than this many hours is warned of when contingency begins.
    int HorasCopiaAntiga = 24;
    // Back to the shop database (between sales only).
    virtual void Sai() = 0;
    virtual Conexao& Leitura() = 0;
    virtual DiarioLocal& Diario() = 0;

    // The sale in course: its number in the journal is the provisional number.
    virtual QString NumeroProvisorio() const = 0;
    // The online sale the outage interrupted, or 0.
    virtual qint64 NumpedOnline() const = 0;
    // The commands written from now on are this operator's, on this register.
    virtual void DefineAutor(const DiarioLocal::Autor& autor) = 0;
    // Opens the sale: a new one (numpedOnline 0) or the online sale `numpedOnline` that the
    // outage interrupted, with the items its list showed.
    virtual void AbreVenda(qint64 numpedOnline, const std::vector<ListaItens::Item>& itens) = 0;
    // The open sale of the journal after a restart; false when there is none.
    virtual bool RetomaVenda() = 0;
    // The item added to the sale, with the number the list shows it by (below zero).
    virtual qint64 AcrescentaItem(qint64 codprod, const QString& descricao, const QString& und,
                                  const QString& qt, double punit) = 0;
    // False when the list holds no item `coditem`.
    virtual bool CancelaItem(qint64 coditem) = 0;
    virtual void CancelaVenda() = 0;
    // What the payment window took (RegistraPagamento), to be done again at delivery; `final`
    // when it finishes the sale (the closing), which then waits for delivery.
    virtual void RegistraPagamento(const QJsonObject& pagamento, bool final) = 0;
    // The sale the last closing finished, for its receipt.
    struct VendaEncerrada {
        qint64 local = 0;
        QString provisorio;
        qint64 numpedOnline = 0;
        std::vector<ListaItens::Item> itens;
        QJsonObject pagamento;
    };
    virtual const VendaEncerrada& UltimaEncerrada() const = 0;
    // The list's rows (ListaItens::Carrega).
    virtual std::vector<std::vector<QVariant>> Linhas() const = 0;

    // A sale the shop database refused, held in the journal for a person: what it holds and why.
    struct VendaRetida {
        qint64 local = 0;
        QString provisorio;
        QDateTime abertaEm;
        QString operador;
        QStringList itens;  // "2 x ARROZ"
        Dinheiro total;     // what the payment took (0 for a sale cancelled at the till)
        QString motivo;
        QString codcaixa;  // the register it was sold on
    };
    virtual std::vector<VendaRetida> Retidas() { return {}; }
};
