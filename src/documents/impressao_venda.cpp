/*
 * Prints a finished sale and the register's other documents on the panel's TPosPrinter.
 * ImprimirCupomNoFiscal loads the sale into Cupom, then either prints the receipt or shows its
 * text copy, and in both cases offers the picking list. Each print job goes through
 * preparaImpressora and then ImprimeDocumento. BytesDe lays out the same lines on a separate
 * printer object whose output is captured instead of sent.
 */
#include "impressao_venda.h"

#include "posprinter/pos_printer.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"

ImpressaoVenda::ImpressaoVenda(Caixa& caixa, PainelImpressora& painel)
    : Cupom(caixa), caixa_(caixa), painel_(painel) {}

void ImpressaoVenda::ImprimirCupomNoFiscal() {
    Cupom.Query_Pedido();
    if (painel_.Controles.ImprimirAutomaticamente) {
        // On the first automatic print, the panel applies the settings, activates the printer and
        // saves the settings file.
        if (!painel_.Ativou()) {
            painel_.LerINI();  // what the owner saved since start-up, not the start-up copy
            painel_.bAtivarClick();
        }
        PosPrint();
        MapaDeSeparacao();
        return;
    }
    QStringList copia;
    try {
        copia = Cupom.CopiaTexto();
        if (MostraImpressao) {
            MostraImpressao(copia);
        }
    } catch (...) {
        // The picking list still follows a failed copy; the copy's failure is the one shown.
        try {
            MapaDeSeparacao();
        } catch (...) {
        }
        throw;
    }
    MapaDeSeparacao();
}

// The printer is closed before LerINI. LerINI hands the port to the printer straight away, so the
// change lands on a closed device, which is reopened afterwards. The column count returned comes
// from the settings just re-read.
int ImpressaoVenda::preparaImpressora() {
    TPosPrinter& impressora = painel_.Impressora();
    // New settings saved in the configuration window meanwhile: the job follows them, so the
    // printer still open on the old port or model is closed first.
    if (impressora.Ativo() && painel_.ArquivoMudouPortaOuModelo()) {
        impressora.Desativar();
    }
    painel_.LerINI();
    if (!impressora.Ativo()) {
        impressora.Ativar();
    }
    return painel_.Controles.Colunas;
}

void ImprimeDocumento(TPosPrinter& impressora, const QStringList& linhas) {
    // The buffer is cleared first, so leftovers from an earlier job are not printed again with
    // these lines.
    impressora.Buffer.Clear();
    for (const QString& linha : linhas) {
        impressora.Buffer.Add(linha);
    }
    impressora.Imprimir(QString(), false, true, true, 1);
}

void ImpressaoVenda::imprime(const QStringList& linhas) {
    ImprimeDocumento(painel_.Impressora(), linhas);
}

void ImpressaoVenda::ImprimeDocumentoDoCaixa(const std::function<QStringList(int colunas)>& linhas,
                                             int copias) {
    // The document is built once and printed `copias` times. A zero count prepares the printer but
    // prints nothing.
    const QStringList documento = linhas(preparaImpressora());
    for (int i = 0; i < copias; ++i) {
        imprime(documento);
    }
}

void ImpressaoVenda::PosPrint() {
    // A "no" skips only the receipt. Callers such as ImprimirCupomNoFiscal still offer the picking
    // list afterwards.
    if (painel_.Controles.PerguntarAntes &&
        !caixa_.dialogos().Pergunta("Atenção", "Deseja imprimir a venda?", Icone::Pergunta)) {
        return;
    }
    const int colunas = preparaImpressora();
    imprime(Cupom.DocumentoImpressora(colunas));
}

void ImpressaoVenda::MapaDeSeparacao() {
    if (!painel_.Controles.ImprimirMapaDeSeparacao) {
        return;
    }
    // The picking list asks every time it is switched on, even when automatic printing is on.
    if (!caixa_.dialogos().Pergunta("Atenção", "Imprimir Mapa de Separação?", Icone::Pergunta)) {
        return;
    }
    const int colunas = preparaImpressora();
    imprime(Cupom.MapaDeSeparacao(colunas));
}

// Works on a copy of the settings. Port "NULL" with no device parameters and no log keeps the real
// device out of it. The event handler gathers each send into `bytes` and marks it handled. Waiting
// is a no-op, and no printer check is made on activation.
QByteArray ImpressaoVenda::BytesDe(const QStringList& linhas) {
    TPosPrinter previa;
    ConfiguracaoImpressora configuracao = painel_.Controles;
    configuracao.Porta = "NULL";
    configuracao.DeviceParams.clear();
    configuracao.ArqLog.clear();
    configuracao.Aplica(previa);
    QByteArray bytes;
    previa.Aguardar = [](int) {};
    previa.OnEnviarStringDevice = [&bytes](const QByteArray& enviados, bool& tratado) {
        bytes += enviados;
        tratado = true;
    };
    previa.VerificarImpressora = false;
    previa.Ativar();
    // Inicializada is copied after Ativar, so the captured bytes follow the real printer's state
    // rather than a freshly activated one's.
    previa.Inicializada = painel_.Impressora().Inicializada;
    ImprimeDocumento(previa, linhas);
    return bytes;
}
