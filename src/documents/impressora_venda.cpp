/*
 * Keeps a window's printer settings, held in Controles, in step with the settings file and with
 * the shared TPosPrinter. LerINI and GravarINI move the settings between the file and Controles.
 * bAtivarClick applies them and activates the printer, and the list handlers push one choice to
 * the printer at once. ArquivoMudouPortaOuModelo compares the file with the live printer. When
 * applying a model or port fails, Controles is reset to the printer's actual values.
 * PerguntarAntes is read from or written to the file only by the panel built with
 * comPerguntarAntes.
 */
#include "impressora_venda.h"

#include "posprinter/comum/pos_ini.h"
#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/pos_printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

PainelImpressora::PainelImpressora(TPosPrinter& impressora, QString arquivoIni,
                                   bool comPerguntarAntes)
    : impressora_(impressora),
      arquivo_(std::move(arquivoIni)),
      comPerguntarAntes_(comPerguntarAntes) {
    // Starts from the printer's current values. These are also what LerINI falls back on for keys
    // missing from the file.
    Controles = ConfiguracaoImpressora::DoComponente(impressora_);
}

QString PainelImpressora::CaminhoPadrao() {
    return CaminhoPadrao(QCoreApplication::applicationFilePath());
}

// Example: "/home/op/build/caixa" in a writable folder gives "/home/op/build/caixa.ini".
// "/usr/bin/caixa" gives the configuration folder plus "/caixa.ini". The folder is created so the
// later save can write there.
QString PainelImpressora::CaminhoPadrao(const QString& caminhoPrograma) {
    const QFileInfo programa(caminhoPrograma);
    const QString pastaPrograma = programa.absolutePath();
    // An installed register (under /usr or /opt) keeps them in the operator's configuration
    // folder, whoever runs it: the program's folder is not the operator's, even for root. A
    // register run from a build keeps them beside the program.
    const bool instalado =
        pastaPrograma.startsWith(QLatin1String("/usr/")) || pastaPrograma.startsWith("/opt/");
    if (!instalado && QFileInfo(pastaPrograma).isWritable()) {
        return pastaPrograma + "/" + programa.completeBaseName() + ".ini";
    }
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(pasta);
    return pasta + "/" + programa.completeBaseName() + ".ini";
}

bool PainelImpressora::btSerialVisivel() const {
    return impressora_.Device.IsSerialPort();
}

void PainelImpressora::LerINI() {
    const ::ArquivoIni ini = ::ArquivoIni::DeArquivo(arquivo_);
    ConfiguracaoImpressora lidos = ConfiguracaoImpressora::DoComponente(impressora_);
    lidos.Ler(ini);
    // Without the option, the file cannot change PerguntarAntes; the panel keeps its own value.
    if (!comPerguntarAntes_) {
        lidos.PerguntarAntes = Controles.PerguntarAntes;
    }
    Controles = lidos;
    // The port goes through cbxPortaChange, so Controles.Porta ends up as whatever port the
    // printer accepted.
    cbxPortaChange(Controles.Porta);
    impressora_.Device.SetParamsString(Controles.DeviceParams);
}

// Reads the file anew on each call and compares it with the printer's live port and model, not
// with Controles.
bool PainelImpressora::ArquivoMudouPortaOuModelo() const {
    ConfiguracaoImpressora salvos = ConfiguracaoImpressora::DoComponente(impressora_);
    salvos.Ler(::ArquivoIni::DeArquivo(arquivo_));
    return salvos.Porta != impressora_.Porta() ||
           salvos.Modelo != static_cast<int>(impressora_.Modelo());
}

void PainelImpressora::GravarINI() {
    ::ArquivoIni ini = ::ArquivoIni::DeArquivo(arquivo_);
    const ConfiguracaoImpressora& c = Controles;
    auto n = [](int v) { return QString::number(v); };
    auto b = [](bool v) { return QString(v ? "1" : "0"); };
    const QList<std::tuple<const char*, const char*, QString>> chaves{
        {"PosPrinter", "Modelo", n(c.Modelo)},
        {"PosPrinter", "Porta", c.Porta},
        {"PosPrinter", "DeviceParams", impressora_.Device.ParamsString()},
        {"PosPrinter", "Colunas", n(c.Colunas)},
        {"PosPrinter", "EspacoEntreLinhas", n(c.EspacoEntreLinhas)},
        {"PosPrinter", "LinhasBuffer", n(c.LinhasBuffer)},
        {"PosPrinter", "LinhasPular", n(c.LinhasPular)},
        {"PosPrinter", "CortarPapel", b(c.CortarPapel)},
        {"PosPrinter", "ControlePorta", b(c.ControlePorta)},
        {"PosPrinter", "TraduzirTags", b(c.TraduzirTags)},
        {"PosPrinter", "IgnorarTags", b(c.IgnorarTags)},
        {"PosPrinter", "ArqLog", c.ArqLog},
        {"PosPrinter", "PaginaDeCodigo", n(c.PaginaDeCodigo)},
        {"Barras", "Largura", n(c.BarrasLargura)},
        {"Barras", "Altura", n(c.BarrasAltura)},
        {"Barras", "HRI", b(c.HRI)},
        {"QRCode", "Tipo", n(c.QRCodeTipo)},
        {"QRCode", "LarguraModulo", n(c.QRCodeLarguraModulo)},
        {"QRCode", "ErrorLevel", n(c.QRCodeErrorLevel)},
        {"Logo", "KC1", n(c.LogoKC1)},
        {"Logo", "KC2", n(c.LogoKC2)},
        {"Logo", "FatorX", n(c.LogoFatorX)},
        {"Logo", "FatorY", n(c.LogoFatorY)},
        {"Gaveta", "Numero", n(c.GavetaNumero)},
        {"Gaveta", "TempoOn", n(c.GavetaTempoOn)},
        {"Gaveta", "TempoOff", n(c.GavetaTempoOff)},
        {"Gaveta", "SinalInvertido", b(c.GavetaSinalInvertido)},
        {"Impressao", "ImprimirAutomaticamente", b(c.ImprimirAutomaticamente)},
        {"Impressao", "ImprimirMapaDeSeparacao", b(c.ImprimirMapaDeSeparacao)}};
    for (const auto& [secao, chave, valor] : chaves) {
        ini.Define(secao, chave, valor);
    }
    if (comPerguntarAntes_) {
        ini.Define("Impressao", "PerguntarAntes", b(c.PerguntarAntes));
    }
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file in place.
    // PainelDoCaixa is updated only after a successful save.
    QSaveFile arquivo(arquivo_);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(ini.Texto().toUtf8()) < 0 ||
        !arquivo.commit()) {
        throw EPosPrinterException(QStringLiteral("Não foi possível gravar as configurações em "
                                                  "%1: %2")
                                       .arg(arquivo_, arquivo.errorString()));
    }
    if (PainelDoCaixa) {
        PainelDoCaixa->Controles.ImprimirAutomaticamente = Controles.ImprimirAutomaticamente;
    }
}

void PainelImpressora::bAtivarClick() {
    // The destructor runs both on return and when Ativar or GravarINI throws, so Controles always
    // shows the printer's model and port. If Ativar fails, ativou_ stays false and nothing is
    // saved.
    struct Mostra {
        PainelImpressora& p;
        ~Mostra() {
            p.Controles.Modelo = static_cast<int>(p.impressora_.Modelo());
            p.Controles.Porta = p.impressora_.Porta();
        }
    } mostraNoFim{*this};
    Controles.Aplica(impressora_);
    impressora_.Ativar();
    ativou_ = true;
    GravarINI();
}

void PainelImpressora::cbxModeloChange(int modelo) {
    // If the printer rejects the model, Controles falls back to the printer's current model and
    // the exception continues.
    try {
        impressora_.SetModelo(static_cast<TPosPrinterModelo>(modelo));
        Controles.Modelo = modelo;
    } catch (...) {
        Controles.Modelo = static_cast<int>(impressora_.Modelo());
        throw;
    }
}

void PainelImpressora::cbxPortaChange(const QString& porta) {
    struct Mostra {
        PainelImpressora& p;
        ~Mostra() { p.Controles.Porta = p.impressora_.Porta(); }
    } mostraNoFim{*this};
    impressora_.SetPorta(porta);
}
