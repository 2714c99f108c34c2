#pragma once

#include "configuracao_impressora.h"

#include <QString>

class TPosPrinter;

// The printer settings of a window (the sale window's hidden panel, or the configuration
// window): read from and saved to the settings file, and applied to the sale window's printer
// by the activation.
class PainelImpressora {
public:
    // `comPerguntarAntes`: the sale window's panel, the only one with "Perguntar se quer
    // Imprimir".
    PainelImpressora(TPosPrinter& impressora, QString arquivoIni, bool comPerguntarAntes);

    ConfiguracaoImpressora Controles;
    // The caption of bAtivar: "Ativar" until this panel activated the printer, then "Desativar".
    bool Ativou() const { return ativou_; }
    QString bAtivarCaption() const { return ativou_ ? "Desativar" : "Ativar"; }
    // btSerial: visible while the port is serial; enabled until this panel activated.
    bool btSerialVisivel() const;
    bool btSerialHabilitado() const { return !ativou_; }

    // Reads the file into the controls (missing keys: the printer's current values); the port
    // and the serial parameters go to the printer at once.
    void LerINI();
    // Whether the settings file names another port or model than the printer's (the owner saved
    // new settings in the configuration window since this panel last read them).
    bool ArquivoMudouPortaOuModelo() const;
    // Writes the controls to the file; keys the register does not know are kept.
    void GravarINI();
    // Applies the controls to the printer, activates it and saves. On failure nothing is saved
    // and the failure travels on; the model and port shown are the printer's in every case.
    void bAtivarClick();
    // The model or port chosen in the lists, applied at once.
    void cbxModeloChange(int modelo);
    void cbxPortaChange(const QString& porta);

    // The sale window's panel, when this is the configuration window's: its automatic printing
    // follows this panel's at every save.
    PainelImpressora* PainelDoCaixa = nullptr;

    const QString& ArquivoIni() const { return arquivo_; }
    TPosPrinter& Impressora() { return impressora_; }

    // The settings file: the program's name with ".ini", beside a program run from a build, and
    // in the operator's configuration folder for an installed register (or an unwritable folder).
    static QString CaminhoPadrao();
    static QString CaminhoPadrao(const QString& caminhoPrograma);

private:
    TPosPrinter& impressora_;
    QString arquivo_;
    bool comPerguntarAntes_;
    bool ativou_ = false;
};
