/*
 * Builds the command bytes for Custom printers on top of the ESC/POS class, clearing the commands
 * they lack and adding their own QR code, font and information commands. LerInfo runs a chain of
 * queries, where the first answer decides which follow-up identifies the model. Logo storing and
 * erasing throw, and ValidarCodigosLogo applies the KeyCode1 = 1, KeyCode2 = 0 rule that
 * ExigeChavesLogoUmZero shares with other models.
 */
#include "esc_custom_pos.h"

#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/comum/pos_resposta.h"

const QStringList& TagsModoPagina() {
    // The list is built once on first use and shared by every caller.
    static const QStringList tags{
        "<mp>",      "</mp>",        "</mp_imprimir>", "<mp_direcao>", "<mp_esquerda>",
        "<mp_topo>", "<mp_largura>", "<mp_altura>",    "<mp_espaco>",  "</mp_configurar>"};
    return tags;
}

void ExigeChavesLogoUmZero(const TPosConfigLogo& logo, const QString& nome) {
    if (logo.KeyCode1 != 1 || logo.KeyCode2 != 0) {
        // `nome` leads the message, for example "Custom apenas aceitas KeyCode1=1, KeyCode2=0".
        throw EPosPrinterException(nome + " apenas aceitas KeyCode1=1, KeyCode2=0");
    }
}

TEscCustomPos::TEscCustomPos(TPosImpressoraDoModelo& posPrinter) : TEscPosEpson(posPrinter) {
    ModeloStr = "EscCustomPos";
    Cmd.CorteTotal = Hex("1B 69");
    Cmd.CorteParcial = Hex("1B 6D");
    // Cleared commands become empty byte strings, so these features send nothing on this model.
    Cmd.Beep.clear();
    Cmd.ImprimePagina.clear();
    Cmd.LigaModoPagina.clear();
    Cmd.DesligaModoPagina.clear();
    Cmd.LigaItalico.clear();
    Cmd.DesligaItalico.clear();
    Cmd.LigaCondensado.clear();
    Cmd.DesligaCondensado.clear();
    // The model's unsupported tags are MSI barcodes, the beep tag and all ten page-mode tags.
    TagsNaoSuportadas = QStringList{"<msi>", "</beep>"} + TagsModoPagina();
}

QByteArray TEscCustomPos::ComandoQrCode(const QByteArray& codigo) {
    const TPosConfigQRCode& q = PosPrinter.ConfigQRCode;
    auto funcao = [](char f, int valor) {
        return Hex("1D 28 6B 03 00 31") + QByteArray(1, f) +
               QByteArray(1, static_cast<char>(valor));
    };
    // Three settings of GS ( k function 1 come first: model (Tipo 2 sends 0, otherwise 1), module
    // size (at least 2) and error level. The data is then stored, with a length that counts the
    // three bytes 31 50 31 (10 data bytes give 0D 00), and the final function prints it.
    return funcao(0x41, q.Tipo() == 2 ? 0 : 1) + funcao(0x42, std::max(q.LarguraModulo(), 2)) +
           funcao(0x45, q.ErrorLevel()) + Hex("1D 28 6B") +
           Le16(static_cast<int>(codigo.size()) + 3) + Hex("31 50 31") + codigo +
           Hex("1D 28 6B 03 00 31 51 31");
}

QByteArray TEscCustomPos::ComandoFonte(TPosTipoFonte tipo, bool ligar) {
    switch (tipo) {
        case TPosTipoFonte::ftCondensado:
        case TPosTipoFonte::ftExpandido:
        case TPosTipoFonte::ftNegrito:
        case TPosTipoFonte::ftSublinhado:
        case TPosTipoFonte::ftItalico:
        case TPosTipoFonte::ftAlturaDupla:
            // These styles go through FonteComposta; normal, inverted and font B fall through to
            // the ESC/POS commands.
            return FonteComposta(tipo, ligar, true, false);
        default:
            return TEscPosEpson::ComandoFonte(tipo, ligar);
    }
}

QString TEscCustomPos::LerInfo() {
    Info = QStringList{"Fabricante=CUSTOM"};
    GuardaInfo(Info, "Firmware", PosPrinter.TxRx(Hex("1D 49 03"), 4));
    QByteArray resposta = PosPrinter.TxRx(Hex("1D 49 01"), 1);
    QString modelo;
    // An empty answer gives -1, which matches no family, so the follow-up queries are skipped.
    const int b = resposta.isEmpty() ? -1 : static_cast<quint8>(resposta.at(0));
    if (b == 0x8E || b == 0xFF) {
        resposta = PosPrinter.TxRx(Hex("1D 49 FF"), 2);
        if (resposta == Hex("02 0A"))
            modelo = "K3";
        if (resposta == Hex("02 29"))
            modelo = "Q3X";
        if (resposta == Hex("02 4F"))
            modelo = "Q3X ETH";
    } else if (b == 0x5F || b == 0x65) {
        resposta = PosPrinter.TxRx(Hex("1D 49 05"), 1);
        if (resposta == Hex("BC"))
            modelo = "KUBE II";
        if (resposta == Hex("A6"))
            modelo = "KUBE II ETH";
    }
    if (modelo.isEmpty()) {
        // An unmatched answer is shown in log form; after an empty answer, no Modelo line is
        // added.
        modelo = QString::fromLatin1(LegivelParaLog(resposta));
    }
    if (!modelo.isEmpty()) {
        Info << "Modelo=" + modelo;
    }
    const QByteArray recursos = PosPrinter.TxRx(Hex("1D 49 02"), 1);
    const int r = recursos.isEmpty() ? 0 : static_cast<quint8>(recursos.at(0));
    // Guilhotina is bit 1 of the feature byte, and 0 when there is no answer.
    Info << QString("Guilhotina=%1").arg((r >> 1) & 1);
    return Info.join("\n");
}

QByteArray TEscCustomPos::ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura,
                                                         int altura) {
    return ImagemEmBandas(raster, largura, altura,
                          ComandoEspacoEntreLinhas(PosPrinter.EspacoEntreLinhas), true);
}

QByteArray TEscCustomPos::ComandoGravarLogoRasterStr(const QByteArray&, int, int) {
    throw EPosPrinterException("Comando GravarLogoRasterStr ainda não suportado na CustomPos");
}

QByteArray TEscCustomPos::ComandoApagarLogo() {
    throw EPosPrinterException("Comando ApagarLogo ainda não suportado na CustomPos");
}

void TEscCustomPos::ValidarCodigosLogo() {
    ExigeChavesLogoUmZero(PosPrinter.ConfigLogo, "Custom");
}
