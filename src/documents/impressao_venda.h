#pragma once

#include "cupom_nao_fiscal.h"
#include "impressora_venda.h"

#include <QStringList>
#include <functional>

class Caixa;
class TPosPrinter;

// Prints document lines of the tag language as one job (the buffer cleared first).
void ImprimeDocumento(TPosPrinter& impressora, const QStringList& linhas);

// Printing a finished sale (ImprimirCupomNoFiscal): the receipt on the receipt printer, or its
// plain-text copy in the page-printing window when automatic printing is off; then the picking
// list.
class ImpressaoVenda {
public:
    ImpressaoVenda(Caixa& caixa, PainelImpressora& painel);

    CupomNaoFiscal Cupom;
    // The page-printing window with the plain-text copy, shown modally.
    std::function<void(const QStringList& linhas)> MostraImpressao;

    void ImprimirCupomNoFiscal();
    // The receipt of the sale in qryPedido, after the optional question.
    void PosPrint();
    // The picking list of the sale in qryPedido, when switched on and confirmed.
    void MapaDeSeparacao();

    // Another document of the register on the receipt printer (a cash drop's slip, the closing
    // report), built for the printer's columns, in `copias` copies.
    void ImprimeDocumentoDoCaixa(const std::function<QStringList(int colunas)>& linhas,
                                 int copias = 1);
    // The bytes these lines give on the configured printer, produced without printing (the
    // receipt preview draws them).
    QByteArray BytesDe(const QStringList& linhas);
    int Colunas() const { return painel_.Controles.Colunas; }
    const ConfiguracaoImpressora& Configuracao() const { return painel_.Controles; }

private:
    // LerINI, activation on demand and the column count; the printer ready for a job.
    int preparaImpressora();
    void imprime(const QStringList& linhas);

    Caixa& caixa_;
    PainelImpressora& painel_;
};
