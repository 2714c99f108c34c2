/*
 * Builds the byte commands for Daruma printers on top of TPosPrinterClass. The constructor fills
 * the command table, and the overrides produce barcodes, QR codes, the drawer pulse, the logo
 * call, and the status and information reads. Configurar ties these together. On a serial, TCP or
 * DLL port it calls LerInfo, takes the column count and model from its lines, picks the
 * condensed-column ratio and a configuration flag, sends ComandoConfiguracao and sets
 * FConfigurado. ComandoInicializa reads that flag, so a printer not yet configured gets the
 * configuration command with flag '1' ahead of the base initialisation.
 */
#include "esc_daruma.h"

#include "posprinter/comum/pos_resposta.h"
#include "posprinter/models/esc_pos_epson.h"

TEscDaruma::TEscDaruma(TPosImpressoraDoModelo& posPrinter) : TPosPrinterClass(posPrinter) {
    ModeloStr = "EscDaruma";
    Cmd.Zera = Hex("1B 40");
    Cmd.EspacoEntreLinhasPadrao = Hex("1B 32");
    Cmd.EspacoEntreLinhas = Hex("1B 33");
    Cmd.LigaNegrito = Hex("1B 45");
    Cmd.DesligaNegrito = Hex("1B 46");
    Cmd.LigaExpandido = Hex("1B 57 01");
    Cmd.DesligaExpandido = Hex("1B 57 00");
    Cmd.LigaAlturaDupla = Hex("1B 77 01");
    Cmd.DesligaAlturaDupla = Hex("1B 77 00");
    Cmd.LigaSublinhado = Hex("1B 2D 01");
    Cmd.DesligaSublinhado = Hex("1B 2D 00");
    Cmd.LigaItalico = Hex("1B 34 01");
    Cmd.DesligaItalico = Hex("1B 34 00");
    Cmd.LigaCondensado = Hex("1B 0F");
    Cmd.DesligaCondensado = Hex("12");
    Cmd.FonteNormal = Hex("1B 21 00 12");
    Cmd.FonteA = Hex("14");
    Cmd.FonteB = Hex("1B 0F");
    Cmd.AlinhadoEsquerda = Hex("1B 6A 00");
    Cmd.AlinhadoCentro = Hex("1B 6A 01");
    Cmd.AlinhadoDireita = Hex("1B 6A 02");
    Cmd.CorteTotal = Hex("1B 6D");
    Cmd.CorteParcial = Hex("1B 6D");
    Cmd.Beep = Hex("07");
    TagsNaoSuportadas = QStringList{"<code128c>", "<mp>"};
    // Condensed-column ratio for models up to 20000; Configurar sets it again, and uses 0.75 for
    // higher models.
    RazaoColunaFonte.Condensada = 0.8421;
}

// The result is always 42 bytes (2 + 30 + 1 + 9), with the flag at offset 32; Configurar passes
// '0' or '1'.
QByteArray TEscDaruma::ComandoConfiguracao(char flag) {
    return Hex("1B C6") + QByteArray(30, 'X') + QByteArray(1, flag) + QByteArray(9, 'X');
}

QByteArray TEscDaruma::ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo) {
    // Maps each tag to a barcode system number; the three code128 subsets share system 5, so the
    // subset named in the tag never reaches the printer.
    static const std::pair<const char*, int> sistemas[] = {
        {"<ean13>", 1},    {"<ean8>", 2},     {"<std>", 3},      {"<inter>", 4},  {"<code128>", 5},
        {"<code128a>", 5}, {"<code128b>", 5}, {"<code128c>", 5}, {"<code39>", 6}, {"<code93>", 7},
        {"<upca>", 8},     {"<codabar>", 9},  {"<msi>", 10},     {"<code11>", 11}};
    int n = 0;
    for (const auto& [nome, valor] : sistemas) {
        if (tag == nome) {
            n = valor;
        }
    }
    // n stays 0 for every tag missing from the table, so the code comes back unchanged with no
    // command around it.
    if (n == 0) {
        return codigo;  // "<upce>": printed as text
    }
    const TPosConfigBarras& c = PosPrinter.ConfigBarras;
    // Zero means unset and gives the default; other values are clamped, e.g. LarguraLinha 7
    // becomes 5 and Altura 30 becomes 50.
    const int w = c.LarguraLinha == 0 ? 2 : std::clamp(c.LarguraLinha, 2, 5);
    const int h = c.Altura == 0 ? 50 : std::clamp(c.Altura, 50, 200);
    QByteArray r = Hex("1B 62");
    r += static_cast<char>(n);
    r += static_cast<char>(w);
    r += static_cast<char>(h);
    r += static_cast<char>(c.MostrarCodigo ? 1 : 0);
    // The data is closed by a NUL byte rather than preceded by a length.
    return r + codigo + QByteArray(1, '\0');
}

QByteArray TEscDaruma::ComandoQrCode(const QByteArray& codigo) {
    TPosConfigQRCode& q = PosPrinter.ConfigQRCode;
    // A module width of zero gives 5; other widths are clamped to 3..7, e.g. 9 becomes 7.
    const int largura = q.LarguraModulo() == 0 ? 5 : std::clamp(q.LarguraModulo(), 3, 7);
    // Error level 0 sends a zero byte; levels 1 to 3 send the letters M, Q and H.
    static const char niveis[] = {0, 'M', 'Q', 'H'};
    char nivel = niveis[q.ErrorLevel()];
    // Codes over 256 bytes at level 0 are sent with level M instead.
    if (codigo.size() > 256 && nivel == 0) {
        nivel = 'M';
        // Long codes need wider modules; the raise applies to the codes that follow.
        if (q.LarguraModulo() < 4) {
            q.SetLarguraModulo(4);
        }
    }
    // The length counts the code plus the width and level bytes, e.g. a 300-byte code gives 302,
    // sent as 2E 01.
    QByteArray r = Hex("1B 81") + Le16(static_cast<int>(codigo.size()) + 2);
    r += static_cast<char>(largura);
    r += nivel;
    return r + codigo;
}

// The drawer number is ignored, so every call yields the same command.
QByteArray TEscDaruma::ComandoGaveta(int) {
    return Hex("1B 70");
}

QByteArray TEscDaruma::ComandoInicializa() {
    // Until Configurar completes, including on port types it skips, every initialisation carries
    // the configuration command with flag '1'.
    QByteArray r = FConfigurado ? QByteArray() : ComandoConfiguracao('1');
    return r + TPosPrinterClass::ComandoInicializa();
}

void TEscDaruma::Configurar() {
    // Cleared first, so a skipped port type, or a read in LerInfo that throws, leaves the printer
    // counted as unconfigured.
    FConfigurado = false;
    const TPosDevice& d = PosPrinter.Device;
    if (!d.IsSerialPort() && !d.IsTCPPort() && !d.IsDLLPort()) {
        return;
    }
    const QStringList info = LerInfo().split(u'\n');
    bool ok = false;
    // The column count is applied only when the value parses as an integer.
    const int colunas = ValorInfo(info, "Colunas").toInt(&ok);
    if (ok) {
        PosPrinter.ColunasFonteNormal = colunas;
    }
    // A model that is absent or does not parse reads as 0 and takes the first branch.
    const int modelo = ValorInfo(info, "Modelo").toInt();
    char flag = '1';
    // Models up to 20000 keep ratio 0.8421 and flag '1'; higher ones get 0.75 and flag '0'.
    if (modelo <= 20000) {
        RazaoColunaFonte.Condensada = 0.8421;
    } else {
        RazaoColunaFonte.Condensada = 0.75;
        flag = '0';
    }
    // Sent straight to the device here, not through ComandoInicializa.
    PosPrinter.Device.EnviaString(ComandoConfiguracao(flag));
    FConfigurado = true;
}

void TEscDaruma::LerStatus(TPosPrinterStatus& status) {
    try {
        // First status byte; an empty reply skips its checks. Bit 4 is read inverted: clear means
        // offline.
        QByteArray r = PosPrinter.TxRx(Hex("05"), 1);
        if (!r.isEmpty()) {
            const int b = static_cast<quint8>(r.at(0));
            if (b & 0x01)
                status.Inclui(TPosTipoStatus::stImprimindo);
            if (b & 0x08)
                status.Inclui(TPosTipoStatus::stErro);
            if (!(b & 0x10))
                status.Inclui(TPosTipoStatus::stOffLine);
            if (b & 0x20)
                status.Inclui(TPosTipoStatus::stSemPapel);
            if (b & 0x80)
                status.Inclui(TPosTipoStatus::stTampaAberta);
        }
        // Second status byte; both bytes can report no paper and offline. Here bit 4 is inverted
        // and clear means cover open.
        r = PosPrinter.TxRx(Hex("1D 05"), 1);
        if (!r.isEmpty()) {
            const int b = static_cast<quint8>(r.at(0));
            if (b & 0x01)
                status.Inclui(TPosTipoStatus::stPoucoPapel);
            if (b & 0x02)
                status.Inclui(TPosTipoStatus::stSemPapel);
            if (b & 0x08)
                status.Inclui(TPosTipoStatus::stOffLine);
            if (!(b & 0x10))
                status.Inclui(TPosTipoStatus::stTampaAberta);
            if (b & 0x40)
                status.Inclui(TPosTipoStatus::stErro);
            if (b & 0x80)
                status.Inclui(TPosTipoStatus::stGavetaAberta);
        }
    } catch (const std::exception&) {
        // An exception from either exchange marks a read error; if the first exchange throws, the
        // second byte is never requested.
        status.Inclui(TPosTipoStatus::stErroLeitura);
    }
}

QString TEscDaruma::LerInfo() {
    // Rebuilt on each call; the manufacturer line is fixed, while firmware and model are added
    // only when GuardaInfo finds a non-empty reply.
    Info.clear();
    Info << "Fabricante=Daruma";
    GuardaInfo(Info, "Firmware", PosPrinter.TxRx(Hex("1B C7"), 0x0D, 0, true));
    GuardaInfo(Info, "Modelo", PosPrinter.TxRx(Hex("1B C3"), 0x0D, 0, true));
    const QByteArray r = PosPrinter.TxRx(Hex("1B E5"), 0x0D, 0, true);
    // A reply shorter than 9 bytes counts as having no cutter.
    const char corte = r.size() >= 9 ? r.at(8) : '0';
    Info << QString("Guilhotina=%1").arg(corte == '1' ? "1" : "0");
    const char largura = r.size() >= 12 ? r.at(11) : ' ';
    // Byte 11 picks the columns: '2' gives 34, '1' gives 52, and anything else, or a reply shorter
    // than 12 bytes, gives 48.
    Info << QString("Colunas=%1").arg(largura == '2' ? 34 : largura == '1' ? 52 : 48);
    // The code page line appears only when the reply reaches 40 bytes; it is the single character
    // at offset 39.
    if (r.size() >= 40) {
        Info << QString("CodPage=%1").arg(QChar::fromLatin1(r.at(39)));
    }
    return Info.join("\n");
}

// A fixed sequence; the logo settings are not consulted.
QByteArray TEscDaruma::ComandoLogo() {
    return Hex("16 08 16 09");
}
