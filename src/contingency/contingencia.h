#pragma once

#include "locais/diario_local.h"
#include "selling/contingencia_do_caixa.h"
#include "selling/lista_itens.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Conexao;
class Dialogos;

// The register's contingency (ContingenciaDoCaixa) on its two SQLite files: the local copy that
// reads go to and the journal that every command of the sale is written to, with the sale in
// course as its list shows it. The journal's sales are delivered to the shop database later
// (EntregaContingencia).
class Contingencia : public ContingenciaDoCaixa {
public:
    // The files of the local copy and of the journal.
    Contingencia(QString retrato, QString diario);
    ~Contingencia() override;
    Contingencia(const Contingencia&) = delete;
    Contingencia& operator=(const Contingencia&) = delete;

    bool Ativa() const override { return ativa_; }
    // The shop database the register works on: a copy made from another database or branch is
    // never sold from. Unset: any copy (tests of the journal alone).
    struct Origem {
        QString banco;
        QStringList servidores;
        qint64 codfilial = 0;
    };
    void DefineOrigem(Origem origem) { origem_ = std::move(origem); }
    bool Entra() override;
    const QDateTime& CopiaFeitaEm() const override { return copiaFeitaEm_; }
    void Sai() override;
    Conexao& Leitura() override;
    DiarioLocal& Diario() override;

    // The sale in course: 0 when none.
    qint64 VendaLocal() const { return vendaLocal_; }
    QString NumeroProvisorio() const override { return provisorio_; }
    void DefineAutor(const DiarioLocal::Autor& autor) override;
    void AbreVenda(qint64 numpedOnline, const std::vector<ListaItens::Item>& itens) override;
    bool RetomaVenda() override;
    qint64 AcrescentaItem(qint64 codprod, const QString& descricao, const QString& und,
                          const QString& qt, double punit) override;
    bool CancelaItem(qint64 coditem) override;
    void CancelaVenda() override;
    void RegistraPagamento(const QJsonObject& pagamento, bool final) override;
    const VendaEncerrada& UltimaEncerrada() const override { return ultimaEncerrada_; }
    std::vector<std::vector<QVariant>> Linhas() const override;
    qint64 NumpedOnline() const override { return numpedOnline_; }
    // A journal made on another machine (copied, restored): asks whether its sales are this
    // register's; true when the answer took it (its sales are then delivered).
    bool AdotaDiarioSePedido(Dialogos& dialogos);
    // For the cashier: the journal's sales waiting for the server, each with the reason the
    // server refused it, if it did.
    QString ResumoPendentes();
    std::vector<VendaRetida> Retidas() override;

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
