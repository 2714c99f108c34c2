#pragma once

#include <QString>

class ArquivoIni;
class TPosPrinter;

// The receipt printer's settings file: the program's path with ".ini". Missing keys keep the
// values the settings were built with (the component's current ones); numbers are kept within
// the ranges of their controls, and a value that is not a number gives the range's minimum.
struct ConfiguracaoImpressora {
    int Modelo = 1;
    QString Porta;
    QString DeviceParams;
    int Colunas = 48;
    int EspacoEntreLinhas = 0;
    int LinhasBuffer = 0;
    int LinhasPular = 0;
    bool CortarPapel = true;
    bool ControlePorta = false;
    bool TraduzirTags = true;
    bool IgnorarTags = false;
    QString ArqLog;
    int PaginaDeCodigo = 2;
    int BarrasLargura = 0;
    int BarrasAltura = 0;
    bool HRI = false;
    int QRCodeTipo = 2;
    int QRCodeLarguraModulo = 4;
    int QRCodeErrorLevel = 0;
    int LogoKC1 = 32;
    int LogoKC2 = 32;
    int LogoFatorX = 1;
    int LogoFatorY = 1;
    int GavetaNumero = 1;
    int GavetaTempoOn = 50;
    int GavetaTempoOff = 200;
    bool GavetaSinalInvertido = true;
    bool ImprimirAutomaticamente = true;
    bool ImprimirMapaDeSeparacao = false;
    bool PerguntarAntes = false;

    // The settings as the component holds them now.
    static ConfiguracaoImpressora DoComponente(const TPosPrinter& impressora);
    void Ler(const ArquivoIni& ini);
    // Configures the component (the drawer settings are not applied).
    void Aplica(TPosPrinter& impressora) const;
};
