/*
 * Moves the receipt printer's settings between a TPosPrinter and an ArquivoIni. DoComponente
 * copies the component's current values out, Ler overlays whatever keys the file holds, and Aplica
 * writes the result back into a component. Because Ler starts from the values already in the
 * struct, calling DoComponente first lets every key missing from the file keep the component's own
 * value. The drawer number, inverted signal and the three printing choices are read only from the
 * file: DoComponente leaves them at their member defaults, and Aplica sends no drawer setting to
 * the component.
 */
#include "configuracao_impressora.h"

#include "posprinter/comum/pos_ini.h"
#include "posprinter/pos_printer.h"

#include <algorithm>

// GavetaNumero, GavetaSinalInvertido, ImprimirAutomaticamente, ImprimirMapaDeSeparacao and
// PerguntarAntes are not taken from the component and keep their member defaults (1, true, true,
// false, false).
ConfiguracaoImpressora ConfiguracaoImpressora::DoComponente(const TPosPrinter& p) {
    ConfiguracaoImpressora c;
    c.Modelo = static_cast<int>(p.Modelo());
    c.Porta = p.Porta();
    c.DeviceParams = p.Device.ParamsString();
    c.Colunas = p.ColunasFonteNormal;
    c.EspacoEntreLinhas = p.EspacoEntreLinhas;
    c.LinhasBuffer = p.LinhasBuffer;
    c.LinhasPular = p.LinhasEntreCupons;
    c.CortarPapel = p.CortaPapel;
    c.ControlePorta = p.ControlePorta;
    c.TraduzirTags = p.TraduzirTags();
    c.IgnorarTags = p.IgnorarTags();
    c.ArqLog = p.ArqLOG;
    c.PaginaDeCodigo = static_cast<int>(p.PaginaDeCodigo);
    c.BarrasLargura = p.ConfigBarras.LarguraLinha;
    c.BarrasAltura = p.ConfigBarras.Altura;
    c.HRI = p.ConfigBarras.MostrarCodigo;
    c.QRCodeTipo = p.ConfigQRCode.Tipo();
    c.QRCodeLarguraModulo = p.ConfigQRCode.LarguraModulo();
    c.QRCodeErrorLevel = p.ConfigQRCode.ErrorLevel();
    c.LogoKC1 = p.ConfigLogo.KeyCode1;
    c.LogoKC2 = p.ConfigLogo.KeyCode2;
    c.LogoFatorX = p.ConfigLogo.FatorX;
    c.LogoFatorY = p.ConfigLogo.FatorY;
    c.GavetaTempoOn = p.ConfigGaveta.TempoON;
    c.GavetaTempoOff = p.ConfigGaveta.TempoOFF;
    return c;
}

namespace {

// A spin control: the file's number kept within the range; not a number gives the minimum.
int numero(const ArquivoIni& ini, const char* secao, const char* chave, int atual, int minimo,
           int maximo) {
    // A missing key returns `atual` untouched. A present key is trimmed and parsed: with a 0..255
    // range, " 300 " gives 255, "-4" gives 0, and "abc" gives the minimum even when `atual` was a
    // valid value.
    if (!ini.Tem(secao, chave)) {
        return atual;
    }
    bool ok = false;
    const int v = ini.Valor(secao, chave).trimmed().toInt(&ok);
    return ok ? std::clamp(v, minimo, maximo) : minimo;
}

}  // namespace

void ConfiguracaoImpressora::Ler(const ArquivoIni& ini) {
    // Modelo and PaginaDeCodigo are read through Inteiro with no range here. Aplica checks their
    // range before casting them to the component's enums.
    Modelo = ini.Inteiro("PosPrinter", "Modelo", Modelo);
    Porta = ini.Valor("PosPrinter", "Porta", Porta);
    DeviceParams = ini.Valor("PosPrinter", "DeviceParams", DeviceParams);
    // The minimum of 1 means a bad or non-numeric value never gives zero columns.
    Colunas = numero(ini, "PosPrinter", "Colunas", Colunas, 1, 999);
    EspacoEntreLinhas = numero(ini, "PosPrinter", "EspacoEntreLinhas", EspacoEntreLinhas, 0, 255);
    LinhasBuffer = numero(ini, "PosPrinter", "LinhasBuffer", LinhasBuffer, 0, 255);
    LinhasPular = numero(ini, "PosPrinter", "LinhasPular", LinhasPular, 0, 255);
    CortarPapel = ini.Booleano("PosPrinter", "CortarPapel", CortarPapel);
    ControlePorta = ini.Booleano("PosPrinter", "ControlePorta", ControlePorta);
    TraduzirTags = ini.Booleano("PosPrinter", "TraduzirTags", TraduzirTags);
    IgnorarTags = ini.Booleano("PosPrinter", "IgnorarTags", IgnorarTags);
    ArqLog = ini.Valor("PosPrinter", "ArqLog", ArqLog);
    PaginaDeCodigo = ini.Inteiro("PosPrinter", "PaginaDeCodigo", PaginaDeCodigo);
    BarrasLargura = numero(ini, "Barras", "Largura", BarrasLargura, 0, 5);
    BarrasAltura = numero(ini, "Barras", "Altura", BarrasAltura, 0, 255);
    HRI = ini.Booleano("Barras", "HRI", HRI);
    // Tipo is limited to 1..2, so a non-number gives 1 rather than the default 2.
    QRCodeTipo = numero(ini, "QRCode", "Tipo", QRCodeTipo, 1, 2);
    QRCodeLarguraModulo = numero(ini, "QRCode", "LarguraModulo", QRCodeLarguraModulo, 1, 16);
    QRCodeErrorLevel = numero(ini, "QRCode", "ErrorLevel", QRCodeErrorLevel, 0, 3);
    LogoKC1 = numero(ini, "Logo", "KC1", LogoKC1, 0, 126);
    LogoKC2 = numero(ini, "Logo", "KC2", LogoKC2, 0, 126);
    LogoFatorX = numero(ini, "Logo", "FatorX", LogoFatorX, 1, 4);
    LogoFatorY = numero(ini, "Logo", "FatorY", LogoFatorY, 1, 4);
    GavetaNumero = numero(ini, "Gaveta", "Numero", GavetaNumero, 1, 2);
    // The drawer times are limited to 50..250, so a non-number gives 50 for both On and Off,
    // whatever their defaults were.
    GavetaTempoOn = numero(ini, "Gaveta", "TempoOn", GavetaTempoOn, 50, 250);
    GavetaTempoOff = numero(ini, "Gaveta", "TempoOff", GavetaTempoOff, 50, 250);
    GavetaSinalInvertido = ini.Booleano("Gaveta", "SinalInvertido", GavetaSinalInvertido);
    ImprimirAutomaticamente =
        ini.Booleano("Impressao", "ImprimirAutomaticamente", ImprimirAutomaticamente);
    ImprimirMapaDeSeparacao =
        ini.Booleano("Impressao", "ImprimirMapaDeSeparacao", ImprimirMapaDeSeparacao);
    PerguntarAntes = ini.Booleano("Impressao", "PerguntarAntes", PerguntarAntes);
}

void ConfiguracaoImpressora::Aplica(TPosPrinter& p) const {
    // Only 0..13 are cast to TPosPrinterModelo. Any other number leaves the component's current
    // model as it is, and PaginaDeCodigo below is handled the same way with 0..6.
    if (Modelo >= 0 && Modelo < 14) {
        p.SetModelo(static_cast<TPosPrinterModelo>(Modelo));
    }
    p.SetPorta(Porta);
    p.Device.SetParamsString(DeviceParams);
    p.ArqLOG = ArqLog;
    p.LinhasBuffer = LinhasBuffer;
    p.LinhasEntreCupons = LinhasPular;
    // The narrowing casts to uint8_t keep the value exactly when it came through Ler, whose ranges
    // here all lie within 0..255.
    p.EspacoEntreLinhas = static_cast<uint8_t>(EspacoEntreLinhas);
    p.ColunasFonteNormal = Colunas;
    p.ControlePorta = ControlePorta;
    p.CortaPapel = CortarPapel;
    p.SetTraduzirTags(TraduzirTags);
    p.SetIgnorarTags(IgnorarTags);
    if (PaginaDeCodigo >= 0 && PaginaDeCodigo < 7) {
        p.PaginaDeCodigo = static_cast<TPosPaginaCodigo>(PaginaDeCodigo);
    }
    p.ConfigBarras.MostrarCodigo = HRI;
    p.ConfigBarras.LarguraLinha = BarrasLargura;
    p.ConfigBarras.Altura = BarrasAltura;
    p.ConfigQRCode.SetTipo(QRCodeTipo);
    p.ConfigQRCode.SetLarguraModulo(QRCodeLarguraModulo);
    p.ConfigQRCode.SetErrorLevel(QRCodeErrorLevel);
    p.ConfigLogo.KeyCode1 = static_cast<uint8_t>(LogoKC1);
    p.ConfigLogo.KeyCode2 = static_cast<uint8_t>(LogoKC2);
    p.ConfigLogo.FatorX = static_cast<uint8_t>(LogoFatorX);
    p.ConfigLogo.FatorY = static_cast<uint8_t>(LogoFatorY);
}
