#pragma once

#include "formas_da_venda.h"
#include "servidor/query.h"
#include "valores/dinheiro.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

class Caixa;

// The documents of a finished sale, built from its rows (qryPedido): the receipt in the
// printer's tag language, its 48-column plain-text copy and the picking list.
class CupomNaoFiscal {
public:
    explicit CupomNaoFiscal(Caixa& caixa);

    // The sale's rows, one per item with the sale and customer columns repeated. The sale is
    // NumPedAtual ("0": the number shown in lblCOO).
    Query qryPedido;
    // Its tenders, read with it from the sale's own tender rows.
    Query qryFormas;
    // Loads the sale (and clears Reimpressao: a sale printed as it is finished is no reprint),
    // unless the closing that finished it read it already (LeiturasDaVenda).
    void Query_Pedido();
    // The reads of sale `numped`'s receipt, for the closing to send with its COMMIT: the next
    // Query_Pedido of that sale takes their rows.
    std::vector<Query*> LeiturasDaVenda(qint64 numped);
    // The sale loaded is printed again: its documents say "REIMPRESSÃO" under their title.
    bool Reimpressao = false;
    // The sale loaded was sold in contingency under `provisorio` ("C3-90000"; empty: it was
    // not), now delivered: its documents print it beside the real number, as issued in
    // contingency. Set after Query_Pedido, which forgets it.
    void VendidaEmContingencia(const QString& provisorio);

    // The lines of the receipt for `colunas` columns (the printer document).
    QStringList DocumentoImpressora(int colunas);
    // The 48-column copy for the page printer, without tags.
    QStringList CopiaTexto();
    // The picking list for `colunas` columns.
    QStringList MapaDeSeparacao(int colunas);

    // The clock of "IMPRESSO EM.:" (replaced by tests).
    std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };

private:
    // The rows of the sale the register just finished in contingency (its journal, the local
    // copy's customer), under its provisional number.
    void carregaDaContingencia();
    QString cabecalhoData() const;
    QStringList cabecalho(const QString& titulo) const;
    void blocoCliente(QStringList& linhas, int colunas);
    QString nomeVendedor(const QString& codfunc);
    void observacao(QStringList& linhas, const QString& titulo, int colunas, bool paraImpressora);
    void rodapeVendedor(QStringList& linhas, int colunas, const QString& prefixo);

    Caixa& caixa_;
    bool daVendaEncerradaEmContingencia() const;
    QString numeroDoPedido() const;
    // "C3-90000 (PROVISORIO)": the provisional number of a sale sold in contingency.
    QString provisorio_;
    // The sale's rows come from the journal: no row of it on the server yet.
    bool doDiario_ = false;
    // Nor a real number: a sale opened in contingency, known by its provisional number alone.
    bool semNumeroReal_ = false;
    void preparaLeituras(qint64 numped);
    qint64 lidaNoFechamento_ = 0;  // the sale whose rows LeiturasDaVenda's reads brought
    std::vector<FormaDaVenda> formas_;
};
