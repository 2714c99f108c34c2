/*
 * Implements the ESC/POS model and the free builders that dialect models reuse. Text attributes
 * are merged into one ESC ! byte built from the component's FonteStatus, so switching one
 * attribute resends the others. Barcodes, QR codes, the drawer, code pages and page mode are built
 * from the component's settings. Logo and raster commands choose between the GS ( L key-code path
 * and the FS p / FS q path according to whether KeyCode2 is zero, and ValidarCodigosLogo checks
 * the key-code path. Status and information reads send single requests through PosPrinter.TxRx and
 * turn the reply bits into status flags or name=value lines.
 */
#include "esc_pos_epson.h"

#include "posprinter/comum/pos_imagem.h"
#include "posprinter/comum/pos_printer_exception.h"

namespace {

// Packs each int as one byte, keeping only its low 8 bits, so callers can list command bytes and
// parameters together.
QByteArray b(std::initializer_list<int> bytes) {
    QByteArray r;
    for (int v : bytes) {
        r.append(static_cast<char>(v));
    }
    return r;
}

}  // namespace

QByteArray LimpaRespostaInfo(QByteArray resposta) {
    resposta = resposta.trimmed();
    // Only one leading marker is removed, so __x becomes _x.
    if (resposta.startsWith(':') || resposta.startsWith('_')) {
        resposta.remove(0, 1);
    }
    return resposta;
}

void GuardaInfo(QStringList& info, const QString& nome, const QByteArray& resposta) {
    const QByteArray valor = LimpaRespostaInfo(resposta);
    if (!valor.isEmpty()) {
        info << nome + "=" + QString::fromLatin1(valor);
    }
}

// Low byte first; values above 65535 lose their upper bits, e.g. 302 gives 2E 01.
QByteArray Le16(int valor) {
    return b({valor & 0xFF, (valor >> 8) & 0xFF});
}
QByteArray Le32(qint64 valor) {
    return b({int(valor & 0xFF), int((valor >> 8) & 0xFF), int((valor >> 16) & 0xFF),
              int((valor >> 24) & 0xFF)});
}

TEscPosEpson::TEscPosEpson(TPosImpressoraDoModelo& posPrinter) : TPosPrinterClass(posPrinter) {
    ModeloStr = "EscPosEpson";
    Cmd.Zera = Hex("1B 40");
    Cmd.EspacoEntreLinhas = Hex("1B 33");
    Cmd.EspacoEntreLinhasPadrao = Hex("1B 32");
    Cmd.LigaNegrito = Hex("1B 45 01");
    Cmd.DesligaNegrito = Hex("1B 45 00");
    Cmd.LigaExpandido = Hex("1D 21 10");
    Cmd.DesligaExpandido = Hex("1D 21 00");
    Cmd.LigaAlturaDupla = Hex("1D 21 01");
    Cmd.DesligaAlturaDupla = Hex("1D 21 00");
    Cmd.LigaSublinhado = Hex("1B 2D 01");
    Cmd.DesligaSublinhado = Hex("1B 2D 00");
    Cmd.LigaCondensado = Hex("0F");
    Cmd.DesligaCondensado = Hex("12");
    Cmd.LigaInvertido = Hex("1D 42 01");
    Cmd.DesligaInvertido = Hex("1D 42 00");
    Cmd.FonteNormal = Hex("1B 21 00");
    Cmd.FonteA = Hex("1B 4D 00");
    Cmd.FonteB = Hex("1B 4D 01");
    Cmd.AlinhadoEsquerda = Hex("1B 61 00");
    Cmd.AlinhadoDireita = Hex("1B 61 02");
    Cmd.AlinhadoCentro = Hex("1B 61 01");
    Cmd.Beep = Hex("1B 28 41 05 00 61 64 01 32 32");
    Cmd.CorteTotal = Hex("1D 56 00");
    Cmd.CorteParcial = Hex("1D 56 01");
    Cmd.LigaModoPagina = Hex("1B 4C");
    Cmd.DesligaModoPagina = Hex("1B 53");
    Cmd.ImprimePagina = Hex("1B 0C");
    TagsNaoSuportadas = QStringList{"<msi>", "<i>", "</i>"};
}

QByteArray ComandoFonteComposta(TPosFonte fonte, const TPosComandos& cmd, bool italicoNoBit6,
                                bool fonteBNoBit0) {
    // Example: bold with underline gives 0x08 | 0x80 = 0x88; condensed with italic in bit 6 gives
    // 0x41.
    int n = 0;
    if (fonte.Contem(TPosTipoFonte::ftCondensado) ||
        (fonteBNoBit0 && fonte.Contem(TPosTipoFonte::ftFonteB))) {
        n |= 0x01;
    }
    if (fonte.Contem(TPosTipoFonte::ftNegrito))
        n |= 0x08;
    if (fonte.Contem(TPosTipoFonte::ftAlturaDupla))
        n |= 0x10;
    if (fonte.Contem(TPosTipoFonte::ftExpandido))
        n |= 0x20;
    if (italicoNoBit6 && fonte.Contem(TPosTipoFonte::ftItalico))
        n |= 0x40;
    if (fonte.Contem(TPosTipoFonte::ftSublinhado))
        n |= 0x80;
    QByteArray r = b({0x1B, 0x21, n});
    // Inverted, and italic when it is not in bit 6, have no ESC ! bit and follow as their own
    // commands.
    if (fonte.Contem(TPosTipoFonte::ftInvertido)) {
        r += cmd.LigaInvertido;
    }
    if (!italicoNoBit6 && fonte.Contem(TPosTipoFonte::ftItalico)) {
        r += cmd.LigaItalico;
    }
    return r;
}

QByteArray TEscPosEpson::ComandoFonte(TPosTipoFonte tipo, bool ligar) {
    // These five attributes share the ESC ! byte, so they are rebuilt together; italic, inverted
    // and the font choices go to the base class.
    switch (tipo) {
        case TPosTipoFonte::ftCondensado:
        case TPosTipoFonte::ftExpandido:
        case TPosTipoFonte::ftNegrito:
        case TPosTipoFonte::ftSublinhado:
        case TPosTipoFonte::ftAlturaDupla:
            return FonteComposta(tipo, ligar, false, false);
        default:
            return TPosPrinterClass::ComandoFonte(tipo, ligar);
    }
}

QByteArray TEscPosEpson::FonteComposta(TPosTipoFonte tipo, bool ligar, bool italicoNoBit6,
                                       bool fonteBNoBit0) {
    // Works on a copy, and ligar adds or drops only the requested attribute.
    TPosFonte fonte = PosPrinter.FonteStatus;
    ligar ? fonte.Inclui(tipo) : fonte.Exclui(tipo);
    return ComandoFonteComposta(fonte, Cmd, italicoNoBit6, fonteBNoBit0);
}

char SistemaCodBarrasEscPos(const QByteArray& tag) {
    if (tag == "<upca>")
        return 0x41;
    if (tag == "<upce>")
        return 0x42;
    if (tag == "<ean13>")
        return 0x43;
    if (tag == "<ean8>")
        return 0x44;
    if (tag == "<code39>")
        return 0x45;
    if (tag == "<inter>")
        return 0x46;
    if (tag == "<codabar>")
        return 0x47;
    if (tag == "<code93>")
        return 0x48;
    // Any tag beginning with <code128, including the a, b and c subsets, uses the Code 128 system.
    if (tag.startsWith("<code128"))
        return 0x49;
    return 0;
}

QByteArray DadosCode128EscPos(const QByteArray& tag, const QByteArray& codigo) {
    QByteArray dados = codigo;
    // Subset B is the default for <code128> and <code128b>.
    QByteArray prefixo = "{B";
    if (tag == "<code128a>") {
        prefixo = "{A";
    } else if (tag == "<code128c>") {
        prefixo = "{C";
        QByteArray digitos;
        // Non-digits are dropped and an odd count gets a leading zero: 12345 becomes 012345, sent
        // as the bytes 1, 23 and 45.
        for (char c : codigo) {
            if (c >= '0' && c <= '9') {
                digitos += c;
            }
        }
        if (digitos.size() % 2) {
            digitos.prepend('0');
        }
        dados.clear();
        for (qsizetype i = 0; i < digitos.size(); i += 2) {
            dados += static_cast<char>((digitos[i] - '0') * 10 + (digitos[i + 1] - '0'));
        }
    }
    // Data that already begins with { is treated as carrying its own subset and gets no prefix.
    return dados.startsWith('{') ? dados : prefixo + dados;
}

QByteArray ComandoCodBarrasEscPos(const QByteArray& tag, const QByteArray& codigo,
                                  const TPosConfigBarras& c) {
    const char m = SistemaCodBarrasEscPos(tag);
    if (m == 0) {
        return codigo;
    }
    // The length travels in one byte: the data (with its code set prefix) is cut to 255.
    const QByteArray dados = (m == 0x49 ? DadosCode128EscPos(tag, codigo) : codigo).left(255);
    // Zero means unset, so width defaults to 2 and height to 50; other values are clamped, e.g.
    // width 6 becomes 4.
    const int w = c.LarguraLinha == 0 ? 2 : std::clamp(c.LarguraLinha, 1, 4);
    const int h = c.Altura == 0 ? 50 : std::clamp(c.Altura, 1, 255);
    // The human-readable text is printed below the bars (2) or turned off (0).
    const int p = c.MostrarCodigo ? 2 : 0;
    return b({0x1D, 0x77, w, 0x1D, 0x68, h, 0x1D, 0x48, p, 0x1D, 0x6B, m,
              static_cast<int>(dados.size() & 0xFF)}) +
           dados;
}

QByteArray TEscPosEpson::ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo) {
    return ComandoCodBarrasEscPos(tag, codigo, PosPrinter.ConfigBarras);
}

QByteArray TEscPosEpson::ComandoQrCode(const QByteArray& codigoInteiro) {
    // A QR code holds at most 7089 characters; the length field must never wrap.
    const QByteArray codigo = codigoInteiro.left(7089);
    const TPosConfigQRCode& q = PosPrinter.ConfigQRCode;
    // Sends the model as '0' plus Tipo, then the module size, then the error level as '0' plus the
    // level. The store follows with the code length plus 3 for 31 50 30, and the print call comes
    // last.
    return b({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41, '0' + q.Tipo(), 0x00}) +
           b({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, q.LarguraModulo()}) +
           b({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, '0' + q.ErrorLevel()}) +
           b({0x1D, 0x28, 0x6B}) + Le16(static_cast<int>(codigo.size()) + 3) +
           b({0x31, 0x50, 0x30}) + codigo + b({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30});
}

QByteArray TEscPosEpson::ComandoPaginaCodigo(TPosPaginaCodigo pagina) {
    // pcNone and pcUTF8 send nothing, leaving the printer's code page as it is.
    switch (pagina) {
        case TPosPaginaCodigo::pc437:
            return Hex("1B 74 00");
        case TPosPaginaCodigo::pc850:
            return Hex("1B 74 02");
        case TPosPaginaCodigo::pc852:
            return Hex("1B 74 12");
        case TPosPaginaCodigo::pc860:
            return Hex("1B 74 03");
        case TPosPaginaCodigo::pc1252:
            return Hex("1B 74 10");
        case TPosPaginaCodigo::pcNone:
        case TPosPaginaCodigo::pcUTF8:
            break;
    }
    return {};
}

QByteArray TEscPosEpson::ComandoGaveta(int numero) {
    const TPosConfigGaveta& g = PosPrinter.ConfigGaveta;
    // Drawers below 2 use pin 0 and higher numbers use pin 1; the pulse times go out as single
    // bytes.
    return b({0x1B, 0x70, numero < 2 ? 0 : 1, g.TempoON, g.TempoOFF});
}

void TEscPosEpson::ValidarCodigosLogo() {
    const TPosConfigLogo& l = PosPrinter.ConfigLogo;
    // A KeyCode2 of 0 selects the FS p path, where these ranges do not apply.
    if (l.KeyCode2 == 0) {
        return;
    }
    if (l.KeyCode1 < 32 || l.KeyCode1 > 126) {
        throw EPosPrinterException("KeyCode1 deve estar entre 32 a 126");
    }
    if (l.KeyCode2 < 32 || l.KeyCode2 > 126) {
        throw EPosPrinterException("KeyCode2 deve estar entre 32 a 126");
    }
}

QByteArray TEscPosEpson::ComandoLogo() {
    const TPosConfigLogo& l = PosPrinter.ConfigLogo;
    if (l.KeyCode2 != 0) {
        ValidarCodigosLogo();
        return b(
            {0x1D, 0x28, 0x4C, 0x06, 0x00, 0x30, 0x45, l.KeyCode1, l.KeyCode2, l.FatorX, l.FatorY});
    }
    // A digit KeyCode1 is turned into its number, e.g. '3' into 3; any other value is sent as it
    // is.
    return ImprimeLogoFsP((l.KeyCode1 >= '0' && l.KeyCode1 <= '9') ? l.KeyCode1 - '0' : l.KeyCode1,
                          l);
}

QByteArray ImprimeLogoFsP(int n, const TPosConfigLogo& l) {
    // m is 0 for normal, 1 for double width, 2 for double height and 3 for both; a factor of 1 or
    // less counts as normal.
    const int m = (l.FatorX > 1 ? 1 : 0) + (l.FatorY > 1 ? 2 : 0);
    return b({0x1C, 0x70, n, m});
}

QByteArray TEscPosEpson::ComandoGravarLogoRasterStr(const QByteArray& raster, int largura,
                                                    int altura) {
    const TPosConfigLogo& l = PosPrinter.ConfigLogo;
    if (l.KeyCode2 != 0) {
        ValidarCodigosLogo();
        // GS ( L fn 67: a=48 fn=67 a=48 kc1 kc2 b=1 xL xH yL yH c=49 data
        const QByteArray parametros = b({0x30, 0x43, 0x30, l.KeyCode1, l.KeyCode2, 0x01}) +
                                      Le16(largura) + Le16(altura) + b({0x31}) + raster;
        // The total length covers every parameter including the raster, and is sent as 16 bits.
        return b({0x1D, 0x28, 0x4C}) + Le16(static_cast<int>(parametros.size())) + parametros;
    }
    return GravaLogoFsQ(raster, largura, altura);
}

QByteArray GravaLogoFsQ(const QByteArray& raster, int largura, int altura) {
    // FS q 1: one NV bit image, columns of 8 dots; width and height in bytes of 8 dots.
    const ImagemMono imagem{raster, largura, altura};
    // The height rounds up to whole bytes, so 20 rows give 3.
    const int alturaBytes = (altura + 7) / 8;
    // The width travels in bytes of 8 dots: as many columns are sent, the last ones blank.
    const int colunas = (largura + 7) / 8 * 8;
    QByteArray dados;
    // Works column by column, top to bottom; each byte takes 8 rows with the top row in the high
    // bit, so a 10 by 20 image gives 16 times 3 = 48 data bytes.
    for (int x = 0; x < colunas; ++x) {
        for (int yb = 0; yb < alturaBytes; ++yb) {
            int byte = 0;
            for (int k = 0; k < 8; ++k) {
                const int y = yb * 8 + k;
                // Dots in the padding columns or in rows past the last row stay blank.
                if (y < altura && x < largura &&
                    (raster.at(y * imagem.BytesPorLinha() + x / 8) & (0x80 >> (x % 8)))) {
                    byte |= 0x80 >> k;
                }
            }
            dados += static_cast<char>(byte);
        }
    }
    return b({0x1C, 0x71, 0x01}) + Le16((largura + 7) / 8) + Le16(alturaBytes) + dados;
}

QByteArray TEscPosEpson::ComandoApagarLogo() {
    const TPosConfigLogo& l = PosPrinter.ConfigLogo;
    if (l.KeyCode2 != 0) {
        ValidarCodigosLogo();
        return b({0x1D, 0x28, 0x4C, 0x04, 0x00, 0x30, 0x42, l.KeyCode1, l.KeyCode2});
    }
    return b({0x1C, 0x71, 0x00});  // FS q with no image: clears the stored ones
}

QByteArray TEscPosEpson::ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura,
                                                        int altura) {
    // When KeyCode2 is set, the image goes through the graphics buffer: it is stored, then printed
    // by the final function.
    if (PosPrinter.ConfigLogo.KeyCode2 != 0) {
        const QByteArray parametros =
            QByteArray("0p0") + b({0x01, 0x01}) + "1" + Le16(largura) + Le16(altura) + raster;
        QByteArray r =
            parametros.size() > 65535
                ? b({0x1D, 0x38, 0x4C}) + Le32(parametros.size()) + parametros
                : b({0x1D, 0x28, 0x4C}) + Le16(static_cast<int>(parametros.size())) + parametros;
        return r + b({0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32});
    }
    // Otherwise the image is sent as 24-dot bands, and the component's line spacing is restored at
    // the end.
    return ImagemEmBandas(raster, largura, altura,
                          ComandoEspacoEntreLinhas(PosPrinter.EspacoEntreLinhas), true);
}

QByteArray ImagemEmBandas(const QByteArray& raster, int largura, int altura,
                          const QByteArray& espacoFinal, bool quebraPorBanda) {
    const ImagemMono imagem{raster, largura, altura};
    QByteArray r = b({0x1B, 0x33, 0x10});
    // One band is sent for each 24 rows, e.g. a height of 50 gives bands starting at rows 0, 24
    // and 48.
    for (int y = 0; y < altura; y += 24) {
        r += b({0x1B, 0x2A, 0x21}) + Le16(largura) + BandaDeColunas(imagem, y);
        if (quebraPorBanda) {
            r += '\n';
        }
    }
    return r + espacoFinal;
}

QByteArray TEscPosEpson::ComandoConfiguraModoPagina() {
    const TPosConfigModoPagina& m = PosPrinter.ConfigModoPagina;
    int d = 0;
    // Each direction maps to a value from 0 to 3.
    switch (m.Direcao) {
        case TPosDirecao::dirEsquerdaParaDireita:
            d = 0;
            break;
        case TPosDirecao::dirBaixoParaTopo:
            d = 1;
            break;
        case TPosDirecao::dirDireitaParaEsquerda:
            d = 2;
            break;
        case TPosDirecao::dirTopoParaBaixo:
            d = 3;
            break;
    }
    // After direction and line spacing, the print area follows as left, top, width and height,
    // each as 16 bits little-endian.
    return b({0x1B, 0x54, d}) + ComandoEspacoEntreLinhas(m.EspacoEntreLinhas) + b({0x1B, 0x57}) +
           Le16(m.Esquerda) + Le16(m.Topo) + Le16(m.Largura) + Le16(m.Altura);
}

QByteArray TEscPosEpson::ComandoPosicionaModoPagina(QPoint ponto) {
    // The absolute horizontal position comes first, then the absolute vertical position, each as
    // 16 bits.
    return b({0x1B, 0x24}) + Le16(ponto.x()) + b({0x1D, 0x24}) + Le16(ponto.y());
}

void TEscPosEpson::LerStatus(TPosPrinterStatus& status) {
    // Returns -1 for an empty reply, so a group's checks are skipped when the printer does not
    // answer.
    auto pede = [this](const char* pedido) -> int {
        const QByteArray r = PosPrinter.TxRx(Hex(pedido), 1);
        return r.isEmpty() ? -1 : static_cast<quint8>(r.at(0));
    };
    auto bit = [](int valor, int n) { return (valor >> n) & 1; };
    try {
        // Bit 2 clear means the drawer is open.
        if (const int r = pede("10 04 01"); r >= 0) {
            if (!bit(r, 2))
                status.Inclui(TPosTipoStatus::stGavetaAberta);
            if (bit(r, 3))
                status.Inclui(TPosTipoStatus::stOffLine);
            if (bit(r, 5))
                status.Inclui(TPosTipoStatus::stErro);
            if (bit(r, 6))
                status.Inclui(TPosTipoStatus::stImprimindo);
        }
        // Each request is checked on its own, so one flag can be set by several requests, e.g.
        // stImprimindo and stErro here and above.
        if (const int r = pede("10 04 02"); r >= 0) {
            if (bit(r, 2))
                status.Inclui(TPosTipoStatus::stTampaAberta);
            if (bit(r, 3))
                status.Inclui(TPosTipoStatus::stImprimindo);
            if (bit(r, 5))
                status.Inclui(TPosTipoStatus::stSemPapel);
            if (bit(r, 6))
                status.Inclui(TPosTipoStatus::stErro);
        }
        // The paper sensors report in bit pairs: bits 2 and 3 both set for low paper, bits 5 and 6
        // both set for paper end.
        if (const int r = pede("10 04 04"); r >= 0) {
            if (bit(r, 2) && bit(r, 3))
                status.Inclui(TPosTipoStatus::stPoucoPapel);
            if (bit(r, 5) && bit(r, 6))
                status.Inclui(TPosTipoStatus::stSemPapel);
        }
        // The slip and MICR requests go out only when TemCheque() returns 1. Both use the same bit
        // checks, and bit 2 clear sets stSlip or stMICR depending on which request answered.
        if (PosPrinter.TemCheque() == 1) {
            for (const char* pedido : {"10 04 05", "10 04 08 01"}) {
                if (const int r = pede(pedido); r >= 0) {
                    if (!bit(r, 2)) {
                        status.Inclui(qstrcmp(pedido, "10 04 05") == 0 ? TPosTipoStatus::stSlip
                                                                       : TPosTipoStatus::stMICR);
                    }
                    if (bit(r, 3))
                        status.Inclui(TPosTipoStatus::stAguardandoSlip);
                    if (!bit(r, 5))
                        status.Inclui(TPosTipoStatus::stTOF);
                    if (!bit(r, 6))
                        status.Inclui(TPosTipoStatus::stBOF);
                }
            }
        }
    } catch (const std::exception&) {
        // An exception ends the read at that request; flags set before it stay.
        status.Inclui(TPosTipoStatus::stErroLeitura);
    }
}

QString TEscPosEpson::LerInfo() {
    Info.clear();
    GuardaInfo(Info, "Fabricante", PosPrinter.TxRx(Hex("1D 49 42"), 0, 0, true));
    GuardaInfo(Info, "Firmware", PosPrinter.TxRx(Hex("1D 49 41"), 0, 0, true));
    GuardaInfo(Info, "Modelo", PosPrinter.TxRx(Hex("1D 49 43"), 0, 0, true));
    QByteArray serial;
    try {
        // An exception from the first serial request is swallowed, and an empty result retries
        // with the last argument set to false.
        serial = PosPrinter.TxRx(Hex("1D 49 44"), 0, 0, true);
    } catch (const std::exception&) {
    }
    if (serial.isEmpty()) {
        serial = PosPrinter.TxRx(Hex("1D 49 44"), 0, 0, false);
    }
    GuardaInfo(Info, "Serial", serial);
    // In the feature byte, bit 1 gives Guilhotina, bit 3 gives Cheque and MICR, and bit 6 gives
    // Autenticacao; no reply counts as 0.
    const QByteArray recursos = PosPrinter.TxRx(Hex("1D 49 32"), 1);
    const int r = recursos.isEmpty() ? 0 : static_cast<quint8>(recursos.at(0));
    Info << QString("Guilhotina=%1").arg((r >> 1) & 1) << QString("Cheque=%1").arg((r >> 3) & 1)
         << QString(" MICR=%1").arg((r >> 3) & 1) << QString("Autenticacao=%1").arg((r >> 6) & 1);
    return Info.join("\n");
}
