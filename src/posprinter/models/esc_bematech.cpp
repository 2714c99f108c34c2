/*
 * Builds Bematech's command bytes on top of the shared printer class: a constructor fills its own
 * command record, and overrides build barcodes, QR codes, code pages, drawer pulses,
 * initialisation and images. LerStatus and LerInfo query the printer through PosPrinter.TxRx and
 * decode the bit fields of its answers. Logo printing uses the key codes as a number, while
 * storing and erasing logos first require KeyCode1 = 1 and KeyCode2 = 0.
 */
#include "esc_bematech.h"

#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/models/esc_pos_epson.h"

TEscBematech::TEscBematech(TPosImpressoraDoModelo& posPrinter) : TPosPrinterClass(posPrinter) {
    ModeloStr = "EscBematech";
    Cmd.Zera = Hex("1B 40");
    Cmd.EspacoEntreLinhasPadrao = Hex("1B 32");
    Cmd.EspacoEntreLinhas = Hex("1B 33");
    Cmd.LigaNegrito = Hex("1B 45");
    Cmd.DesligaNegrito = Hex("1B 46");
    Cmd.LigaExpandido = Hex("1B 57 01");
    Cmd.DesligaExpandido = Hex("1B 57 00");
    Cmd.LigaAlturaDupla = Hex("1B 64 01");
    Cmd.DesligaAlturaDupla = Hex("1B 64 00");
    Cmd.LigaSublinhado = Hex("1B 2D 01");
    Cmd.DesligaSublinhado = Hex("1B 2D 00");
    Cmd.LigaItalico = Hex("1B 34");
    Cmd.DesligaItalico = Hex("1B 35");
    Cmd.LigaCondensado = Hex("1B 0F");
    Cmd.DesligaCondensado = Hex("1B 48");
    // The normal font resets the ESC ! mode byte and also switches condensed and italic off, so
    // neither carries over. FonteA and FonteB reuse the bytes that turn condensed off and on.
    Cmd.FonteNormal = Hex("1B 21 00") + Cmd.DesligaCondensado + Cmd.DesligaItalico;
    Cmd.FonteA = Hex("1B 48");
    Cmd.FonteB = Hex("1B 0F");
    Cmd.AlinhadoEsquerda = Hex("1B 61 00");
    Cmd.AlinhadoCentro = Hex("1B 61 01");
    Cmd.AlinhadoDireita = Hex("1B 61 02");
    Cmd.CorteTotal = Hex("1B 77");
    Cmd.CorteParcial = Hex("1B 6D");
    Cmd.Beep = Hex("1B 28 41 04 00 01 02 01 00");
    // These tags are listed for this model because it does not support them.
    TagsNaoSuportadas = QStringList{"<msi>", "<code128c>", "<mp>"};
}

QByteArray ComandoCodBarrasCode128SemPrefixo(const QByteArray& tag, const QByteArray& codigo,
                                             const TPosConfigBarras& config) {
    const bool code128 = tag.startsWith("<code128");
    // Every Code 128 variant is built with the "<code128>" tag, so the subset prefix is the one
    // the shared builder emits.
    QByteArray r = ComandoCodBarrasEscPos(code128 ? QByteArray("<code128>") : tag, codigo, config);
    if (code128) {
        // ... 1D 6B 49 k {B data: the prefix after the length byte goes, k counts the data.
        const qsizetype k = 12;
        r.remove(k + 1, 2);
        // After the two prefix bytes are removed, the length byte at offset 12 is rewritten to
        // count what follows. For example, data "123" after the prefix leaves 3 bytes, so k holds
        // 3.
        r[k] = static_cast<char>((r.size() - k - 1) & 0xFF);
    }
    return r;
}

QByteArray TEscBematech::ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo) {
    return ComandoCodBarrasCode128SemPrefixo(tag, codigo, PosPrinter.ConfigBarras);
}

QByteArray TEscBematech::ComandoQrCode(const QByteArray& codigo) {
    const TPosConfigQRCode& q = PosPrinter.ConfigQRCode;
    QByteArray r = Hex("1D 6B 51");
    r += static_cast<char>(q.ErrorLevel());
    // The module width is sent doubled: the default of 4 is sent as 8.
    r += static_cast<char>(q.LarguraModulo() * 2);
    // Le16 writes the data length low byte first: 300 bytes becomes 2C 01.
    r += Hex("00 01") + Le16(static_cast<int>(codigo.size())) + codigo;
    return r;
}

QByteArray TEscBematech::ComandoPaginaCodigo(TPosPaginaCodigo pagina) {
    switch (pagina) {
        case TPosPaginaCodigo::pc437:
            return Hex("1B 74 03");
        case TPosPaginaCodigo::pc850:
            return Hex("1B 74 02");
        case TPosPaginaCodigo::pc860:
            return Hex("1B 74 04");
        case TPosPaginaCodigo::pcUTF8:
            return Hex("1B 74 08");
        default:
            // pc852, pc1252 and pcNone send nothing, so the printer keeps its current table.
            return {};
    }
}

int TEscBematech::tempoGaveta() const {
    return std::max(PosPrinter.ConfigGaveta.TempoON, PosPrinter.ConfigGaveta.TempoOFF);
}

QByteArray TEscBematech::ComandoGaveta(int numero) {
    // Drawers 0 and 1 use ESC v and higher numbers use 1B 80. The time byte is the larger of
    // TempoON and TempoOFF, so the defaults 50 and 200 send 200 (0xC8).
    return (numero < 2 ? Hex("1B 76") : Hex("1B 80")) + QByteArray(1, char(tempoGaveta()));
}

QByteArray TEscBematech::ComandoInicializa() {
    // 1D F9 20 00 is sent ahead of the shared initialisation.
    return Hex("1D F9 20 00") + TPosPrinterClass::ComandoInicializa();
}

void TEscBematech::LerStatus(TPosPrinterStatus& status) {
    try {
        // Answers of fewer than 2 bytes throw, and any exception, including a failed TxRx, is
        // caught below as stErroLeitura. Values are only added, so flags already in `status`
        // remain.
        const QByteArray r = PosPrinter.TxRx(Hex("1D F8 31"), 5);  // the status is 5 bytes
        if (r.size() < 2) {
            throw EPosPrinterException("Leitura Status, retorno inválido");
        }
        auto bit = [&r](int byte, int n) { return (static_cast<quint8>(r.at(byte)) >> n) & 1; };
        if (bit(0, 2) || bit(0, 4))
            status.Inclui(TPosTipoStatus::stImprimindo);
        if (bit(0, 3))
            status.Inclui(TPosTipoStatus::stOffLine);
        if (bit(1, 1))
            status.Inclui(TPosTipoStatus::stPoucoPapel);
        if (bit(1, 2) || bit(1, 5))
            status.Inclui(TPosTipoStatus::stSemPapel);
        // The drawer and cover flags are active-low: a clear bit means open.
        if (!bit(1, 4))
            status.Inclui(TPosTipoStatus::stGavetaAberta);
        if (bit(1, 6))
            status.Inclui(TPosTipoStatus::stErro);
        if (!bit(1, 7))
            status.Inclui(TPosTipoStatus::stTampaAberta);
    } catch (const std::exception&) {
        status.Inclui(TPosTipoStatus::stErroLeitura);
    }
}

QString TEscBematech::LerInfo() {
    Info.clear();
    GuardaInfo(Info, "Modelo", PosPrinter.TxRx(Hex("1D F9 27 00"), 10));
    // Each query is sent in a fixed order, and its answer is passed to GuardaInfo under its label.
    GuardaInfo(Info, "Serial", PosPrinter.TxRx(Hex("1D F9 27 01"), 0));
    GuardaInfo(Info, "Firmware", PosPrinter.TxRx(Hex("1D F9 27 03"), 3));
    const QByteArray status = PosPrinter.TxRx(Hex("1D F8 31"), 5);
    if (status.size() > 2) {
        // Guilhotina is 1 when bit 2 of the third status byte is clear and 0 when it is set; no
        // line is added when the answer is shorter than 3 bytes.
        Info << QString("Guilhotina=%1").arg((static_cast<quint8>(status.at(2)) >> 2) & 1 ? 0 : 1);
    }
    return Info.join("\n");
}

QByteArray TEscBematech::ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura,
                                                        int altura) {
    // The current line spacing command is passed with the image so it is sent along with the
    // bands.
    return ImagemEmBandas(raster, largura, altura,
                          ComandoEspacoEntreLinhas(PosPrinter.EspacoEntreLinhas), true);
}

int NumeroDosCodigosLogo(const TPosConfigLogo& logo, int padrao) {
    bool ok = false;
    QByteArray caracteres;
    caracteres.append(static_cast<char>(logo.KeyCode1)).append(static_cast<char>(logo.KeyCode2));
    // For example, KeyCode1 '1' and KeyCode2 '2' read as 12. Characters that do not form a number
    // give padrao.
    const int n = caracteres.toInt(&ok);
    return ok ? n : padrao;
}

QByteArray TEscBematech::ComandoLogo() {
    const TPosConfigLogo& l = PosPrinter.ConfigLogo;
    if (l.KeyCode2 != 0) {
        return ImprimeLogoFsP(NumeroDosCodigosLogo(l, 1), l);
    }
    // With KeyCode2 at 0, a digit character selects that number ('5' gives 5), and any other code
    // is passed as its byte value.
    return ImprimeLogoFsP((l.KeyCode1 >= '0' && l.KeyCode1 <= '9') ? l.KeyCode1 - '0' : l.KeyCode1,
                          l);
}

namespace {

void exigeChavesBematech(const TPosConfigLogo& l) {
    if (l.KeyCode1 != 1 || l.KeyCode2 != 0) {
        throw EPosPrinterException("Bematech apenas aceitas KeyCode1=1, KeyCode2=0");
    }
}

}  // namespace

QByteArray TEscBematech::ComandoGravarLogoRasterStr(const QByteArray& raster, int largura,
                                                    int altura) {
    exigeChavesBematech(PosPrinter.ConfigLogo);
    // An empty raster with zero size passed to GravaLogoFsQ is how ComandoApagarLogo erases the
    // stored logo.
    return GravaLogoFsQ(raster, largura, altura);
}

QByteArray TEscBematech::ComandoApagarLogo() {
    exigeChavesBematech(PosPrinter.ConfigLogo);
    return GravaLogoFsQ({}, 0, 0);
}
