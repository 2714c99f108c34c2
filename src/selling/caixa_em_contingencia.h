#pragma once

#include "lista_itens.h"

#include <QString>
#include <vector>

class Conexao;
class ContingenciaDoCaixa;
class Dialogos;
class Query;
struct EstadoCaixa;
struct SessaoOperador;
struct TelaVenda;

// The parts of the register that its side of an outage reads and writes, and no more.
struct PartesDoCaixa {
    TelaVenda& Tela;
    EstadoCaixa& Estado;
    ListaItens& Itens;
    const SessaoOperador& Sessao;
    Dialogos& dialogos;
    Conexao& conexao;
    // The register's contingency (Caixa::contingencia): null when it keeps no local copy.
    ContingenciaDoCaixa* const& contingencia;
};

// The register's side of selling through an outage: entering contingency when a command meets
// the outage, the reads that go to the local copy meanwhile, the status line's words on the
// connection, the copy and the journal's sales, and the way back to the shop database.
class CaixaEmContingencia {
public:
    explicit CaixaEmContingencia(PartesDoCaixa caixa) : caixa_(caixa) {}

    bool Ativa() const;
    // Selling from the local copy from now on; the open sale goes on there with the items its
    // list showed. False when there is no copy of this shop or the journal cannot be written.
    // `recusa`: the server refused the register's account (its words), said once in a message.
    bool Entra(const std::vector<ListaItens::Item>& itensNaTela, const QString& recusa = {});
    // A new sale, opened in the journal.
    void AbreVenda();
    // At start-up: the journal's open sale taken up again (the register was killed or powered
    // off); false when there is none. The sale ends in contingency; the next one tries the server.
    bool RetomaVenda();
    // The list shows the journal's sale in course.
    void MostraItensLocais();

    void Le(Query& q);
    // Le for a read of the shop's settings: the rows the sale's first read brought, when it did.
    void LeConfiguracao(Query& q);
    Conexao& ConexaoDeLeitura();
    QString MensagemDeEstado(const QString& normal) const;

    // The shop database is answering again: contingency ends now, or when the sale in course
    // ends (VoltaSeServidorDeVolta).
    void ServidorDeVolta();
    void VoltaSeServidorDeVolta();

    // The status line's words: see Caixa.
    static constexpr const char* kCopiaNaoAtualizada =
        "Cópia local para contingência não atualizada";
    // `recusa`: the server's refusal of the register's account, said instead of the outage.
    void SemConexao(const QString& recusa = {});
    void ConexaoRestabelecida();
    void CopiaNaoAtualizada();
    void CopiaAtualizada();
    void MostraPendentes(int pendentes, int entregues, int recusadas, bool outraMaquina);
    void MostraContaRecusada(const QString& motivo, int pendentes);
    int Pendentes();

private:
    void autor();
    void avisaCopiaAntiga();
    QString comIdadeDaCopia(const QString& texto) const;
    int movimentosDeGaveta() const;

    PartesDoCaixa caixa_;
    bool voltarAoServidor_ = false;
    int pendentes_ = 0;
    bool recusaAvisada_ = false;  // until the server takes the account again
};
