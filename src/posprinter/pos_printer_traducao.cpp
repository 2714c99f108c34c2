// The printer component's tag execution: what each tag does and the model's bytes for it.
#include "posprinter/pos_printer.h"

#include "posprinter/comum/pos_imagem.h"
#include "posprinter/comum/pos_printer_exception.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <cctype>
#include <map>
#include <optional>

namespace {

// A 4096 x 8192 picture of 32 bits per dot, with its headers.
constexpr qint64 kTamanhoMaximoBmp = qint64(kLarguraMaximaImagem) * kAlturaMaximaImagem * 4 + 4096;

// Parses the whole trimmed text as an integer; anything else, such as "12a" or an empty text,
// gives no value, and the caller keeps its default.
std::optional<int> inteiro(const QByteArray& texto) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Accepts "true" or "false" in any letter case, or an integer where any nonzero value is true: " 2
// " gives true, "0" gives false, and "sim" gives no value.
std::optional<bool> booleano(const QByteArray& texto) {
    const QByteArray t = MinusculasAscii(texto.trimmed());
    if (t == "true") {
        return true;
    }
    if (t == "false") {
        return false;
    }
    if (auto n = inteiro(t)) {
        return *n != 0;
    }
    return std::nullopt;
}

QByteArray soDigitos(const QByteArray& texto) {
    QByteArray r;
    for (char c : texto) {
        if (c >= '0' && c <= '9') {
            r += c;
        }
    }
    return r;
}

QByteArray filtra(const QByteArray& texto, const std::function<bool(unsigned char)>& aceita) {
    QByteArray r;
    for (char c : texto) {
        if (aceita(static_cast<unsigned char>(c))) {
            r += c;
        }
    }
    return r;
}

// Digits padded on the left with "0" to `tamanho` (longer: the first `tamanho`).
QByteArray completaZeros(const QByteArray& digitos, int tamanho) {
    // For example, "123" with size 7 becomes "0000123", and "123456789" becomes "1234567".
    return digitos.size() >= tamanho ? digitos.left(tamanho) : digitos.rightJustified(tamanho, '0');
}

// Brings a barcode's content to what its symbology takes: fixed-length numeric codes are padded or
// cut (UPC-A to 11 digits, EAN-13 to 12, EAN-8 to 7), other codes keep only their allowed bytes,
// unknown tags keep the content as is, and every result is cut to 255 bytes.
QByteArray AjustaCodigoBarras(const QByteArray& tag, const QByteArray& codigo) {
    QByteArray r;
    if (tag == "<upca>") {
        r = completaZeros(soDigitos(codigo), 11);
    } else if (tag == "<upce>" || tag == "<code128c>" || tag == "<std>" || tag == "<code11>" ||
               tag == "<msi>") {
        r = soDigitos(codigo);
    } else if (tag == "<ean13>") {
        r = completaZeros(soDigitos(codigo), 12);
    } else if (tag == "<ean8>") {
        r = completaZeros(soDigitos(codigo), 7);
    } else if (tag == "<code39>") {
        // The range '-' to '9' covers '-', '.', '/' and the digits; lower-case letters are
        // dropped, so "ab-12" becomes "-12".
        r = filtra(codigo, [](unsigned char c) {
            return c == ' ' || c == '$' || c == '%' || c == '*' || c == '+' ||
                   (c >= '-' && c <= '9') || (c >= 'A' && c <= 'Z');
        });
    } else if (tag == "<code93>") {
        r = filtra(codigo, [](unsigned char c) { return c <= 127; });
    } else if (tag == "<inter>") {
        r = soDigitos(codigo);
        // Interleaved 2 of 5 encodes digits in pairs, so an odd count gets a leading zero: "123"
        // becomes "0123".
        if (r.size() % 2) {
            r.prepend('0');
        }
    } else if (tag == "<codabar>") {
        // The range '-' to ':' covers '-', '.', '/', the digits and ':'.
        r = filtra(codigo, [](unsigned char c) {
            return c == '$' || c == '+' || (c >= '-' && c <= ':') || (c >= 'A' && c <= 'D') ||
                   (c >= 'a' && c <= 'd');
        });
    } else {
        r = codigo;
    }
    return r.left(255);
}

// The font tags: the font attribute each switches, and whether on or off.
std::optional<std::pair<TPosTipoFonte, bool>> tagDeFonte(const QByteArray& tag) {
    using F = TPosTipoFonte;
    // "</fa>" switches ftFonteB off and "</fb>" switches it on, so font A simply means font B is
    // not set.
    static const std::map<QByteArray, std::pair<F, bool>> fontes{
        {"<e>", {F::ftExpandido, true}},   {"</e>", {F::ftExpandido, false}},
        {"<a>", {F::ftAlturaDupla, true}}, {"</a>", {F::ftAlturaDupla, false}},
        {"<n>", {F::ftNegrito, true}},     {"</n>", {F::ftNegrito, false}},
        {"<s>", {F::ftSublinhado, true}},  {"</s>", {F::ftSublinhado, false}},
        {"<c>", {F::ftCondensado, true}},  {"</c>", {F::ftCondensado, false}},
        {"<i>", {F::ftItalico, true}},     {"</i>", {F::ftItalico, false}},
        {"</fa>", {F::ftFonteB, false}},   {"</fb>", {F::ftFonteB, true}},
        {"<in>", {F::ftInvertido, true}},  {"</in>", {F::ftInvertido, false}},
    };
    const auto it = fontes.find(tag);
    return it == fontes.end() ? std::nullopt : std::optional(it->second);
}

bool ehTagCodBarras(const QByteArray& tag) {
    static const QList<QByteArray> tags{"<ean8>",     "<ean13>",    "<std>",     "<inter>",
                                        "<code11>",   "<code39>",   "<code93>",  "<code128>",
                                        "<upca>",     "<upce>",     "<codabar>", "<msi>",
                                        "<code128a>", "<code128b>", "<code128c>"};
    return tags.contains(tag);
}

// A text counts as Base64 when its size is a nonzero multiple of 4 and, after at most two trailing
// '=', only letters, digits, '+' and '/' remain: "QUJD" passes, "QUJ" does not.
bool ehBase64(const QByteArray& t) {
    if (t.isEmpty() || t.size() % 4 != 0) {
        return false;
    }
    qsizetype fim = t.size();
    int iguais = 0;
    while (fim > 0 && t.at(fim - 1) == '=' && iguais < 2) {
        --fim;
        ++iguais;
    }
    for (qsizetype i = 0; i < fim; ++i) {
        const char c = t.at(i);
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/')) {
            return false;
        }
    }
    return true;
}
}  // namespace

bool TPosPrinter::naoSuportada(const QByteArray& tag) const {
    const QStringList& nao = TagsNaoSuportadas();
    // An empty list means the model supports every tag.
    return !nao.isEmpty() && nao.contains(QString::fromLatin1(tag));
}

bool TPosPrinter::registrando() const {
    return OnGravarLog || !ArqLOG.isEmpty();
}

void TPosPrinter::ExecutarTagSimples(const QByteArray& tag, QByteArray& traduzida) {
    if (naoSuportada(tag)) {
        traduzida.clear();
        return;
    }
    // The model's own translation comes first, and the generic effect is used only when the model
    // does not handle the tag; the font, alignment and page state are updated in both cases.
    if (!modeloAtual().TraduzirTag(tag, traduzida)) {
        traduzida = efeitoTagSimples(tag);
    }
    AjustarFonteStatus(tag);
    if (registrando()) {  // the line is built only for a log that is kept
        GravarLog("TraduzirTag(" + tag + ") -> " + traduzida, true, true);
    }
}

// Builds the generic bytes of a simple tag from the model's command set; a tag not matched here
// gives no bytes.
QByteArray TPosPrinter::efeitoTagSimples(const QByteArray& tag) {
    TPosPrinterClass& m = modeloAtual();
    const TPosComandos& c = m.Cmd;
    if (const auto fonte = tagDeFonte(tag)) {
        return m.ComandoFonte(fonte->first, fonte->second);
    }
    // A cut first feeds LinhasEntreCupons lines and adds the cut command only when CortaPapel is
    // set, so with CortaPapel off a cut tag only feeds paper.
    auto corte = [&](bool parcial) {
        QByteArray r = m.ComandoPuloLinhas(LinhasEntreCupons);
        if (CortaPapel) {
            r += parcial ? c.CorteParcial : c.CorteTotal;
        }
        return r;
    };
    if (tag == "</fn>")
        return c.FonteNormal;
    if (tag == "</ae>")
        return c.AlinhadoEsquerda;
    if (tag == "</ce>")
        return c.AlinhadoCentro;
    if (tag == "</ad>")
        return c.AlinhadoDireita;
    // A line is as wide as the column count; a negative count gives an empty line.
    if (tag == "</linha_simples>")
        return QByteArray(std::max(0, Colunas()), '-');
    if (tag == "</linha_dupla>")
        return QByteArray(std::max(0, Colunas()), '=');
    if (tag == "</pular_linhas>")
        return m.ComandoPuloLinhas(LinhasEntreCupons);
    if (tag == "</logo>")
        return ConfigLogo.IgnorarLogo ? QByteArray() : m.ComandoLogo();
    if (tag == "</corte>")
        return corte(TipoCorte == TPosTipoCorte::ctParcial);
    if (tag == "</corte_parcial>")
        return corte(true);
    if (tag == "</corte_total>")
        return corte(false);
    if (tag == "</abre_gaveta>")
        return m.ComandoGaveta(1);
    if (tag == "</beep>")
        return c.Beep;
    // "</zera>" sends the reset followed by the model's initialisation, while "</reset>" sends
    // only the reset.
    if (tag == "</zera>")
        return c.Zera + m.ComandoInicializa();
    if (tag == "</lf>")
        return m.ComandoPuloLinhas(1);
    if (tag == "</cr>")
        return QByteArray("\r");
    if (tag == "</reset>")
        return c.Zera;
    if (tag == "<mp>")
        return c.LigaModoPagina;
    // Leaving page mode prints the page held in memory first.
    if (tag == "</mp>")
        return c.ImprimePagina + c.DesligaModoPagina;
    if (tag == "</mp_imprimir>")
        return c.ImprimePagina;
    if (tag == "</mp_configurar>")
        return m.ComandoConfiguraModoPagina();
    return {};
}

// Keeps FonteStatus, Alinhamento and ModoPagina in step with the tags sent, whether the bytes came
// from the model or from efeitoTagSimples.
void TPosPrinter::AjustarFonteStatus(const QByteArray& tag) {
    using F = TPosTipoFonte;
    if (const auto fonte = tagDeFonte(tag)) {
        fonte->second ? FonteStatus.Inclui(fonte->first) : FonteStatus.Exclui(fonte->first);
    } else if (tag == "</ae>") {
        Alinhamento = TPosTipoAlinhamento::alEsquerda;
    } else if (tag == "</ce>") {
        Alinhamento = TPosTipoAlinhamento::alCentro;
    } else if (tag == "</ad>") {
        Alinhamento = TPosTipoAlinhamento::alDireita;
    } else if (tag == "<mp>") {
        ModoPagina = true;
    } else if (tag == "</mp>") {
        ModoPagina = false;
    } else if (tag == "</fn>") {
        // "</fn>" keeps only ftNormal and clears every other attribute; a reset also keeps the
        // font B choice.
        FonteStatus.Intersecao({F::ftNormal});
    } else if (tag == "</zera>" || tag == "</reset>") {
        // Only "</zera>" counts as initialised, since only it adds the model's initialisation;
        // "</reset>" sets Inicializada to false.
        Inicializada = tag == "</zera>";
        FonteStatus.Intersecao({F::ftNormal, F::ftFonteB});
    }
}

void TPosPrinter::ExecutarTagBloco(const QByteArray& tag, const QByteArray& conteudo,
                                   QByteArray& traduzida) {
    // The content is the result by default, so an unsupported block prints its content without the
    // tag's effect.
    traduzida = conteudo;
    if (naoSuportada(tag)) {
        return;
    }
    if (!modeloAtual().TraduzirTagBloco(tag, conteudo, traduzida)) {
        traduzida = efeitoTagBloco(tag, conteudo);
    }
    if (registrando()) {
        GravarLog("TraduzirTagBloco(" + tag + ", " + conteudo + ") -> " + traduzida, true, true);
    }
}

QByteArray TPosPrinter::efeitoTagBloco(const QByteArray& tag, const QByteArray& conteudo) {
    TPosPrinterClass& m = modeloAtual();
    const int colunas = std::max(0, Colunas());
    // Alignment blocks pad or cut the text to the column count: with 10 columns, "<ce>" on "abc"
    // gives 3 spaces, "abc" and 4 spaces, and a 12-byte text keeps only its first 10 bytes.
    if (tag == "<ae>" || tag == "<ad>" || tag == "<ce>") {
        if (conteudo.size() >= colunas) {
            return conteudo.left(colunas);
        }
        if (tag == "<ae>") {
            return conteudo.leftJustified(colunas, ' ');
        }
        if (tag == "<ad>") {
            return conteudo.rightJustified(colunas, ' ');
        }
        const qsizetype esquerda = (colunas - conteudo.size()) / 2;
        return (QByteArray(esquerda, ' ') + conteudo).leftJustified(colunas, ' ');
    }
    if (ehTagCodBarras(tag)) {
        return m.ComandoCodBarras(tag, AjustaCodigoBarras(tag, conteudo));
    }
    if (tag == "<qrcode>")
        return m.ComandoQrCode(conteudo);
    if (tag == "<abre_gaveta>")
        return m.ComandoGaveta(inteiro(conteudo).value_or(1));
    // Stores the parsed integer through the setter when the content is a number and leaves the
    // setting unchanged otherwise; setting tags print nothing.
    auto defineInteiro = [&conteudo](auto&& atribui) {
        if (auto v = inteiro(conteudo)) {
            atribui(*v);
        }
        return QByteArray();
    };
    if (tag == "<barra_mostrar>") {
        ConfigBarras.MostrarCodigo = booleano(conteudo).value_or(ConfigBarras.MostrarCodigo);
        return {};
    }
    if (tag == "<barra_largura>")
        return defineInteiro([this](int v) { ConfigBarras.LarguraLinha = v; });
    if (tag == "<barra_altura>")
        return defineInteiro([this](int v) { ConfigBarras.Altura = v; });
    if (tag == "<qrcode_tipo>")
        return defineInteiro([this](int v) { ConfigQRCode.SetTipo(v); });
    if (tag == "<qrcode_largura>")
        return defineInteiro([this](int v) { ConfigQRCode.SetLarguraModulo(v); });
    if (tag == "<qrcode_error>")
        return defineInteiro([this](int v) { ConfigQRCode.SetErrorLevel(v); });
    if (tag == "<mp_direcao>") {
        // Unlike the other settings, content that is not a number sets direction 0, and values are
        // clamped to 0..3, so "7" gives 3.
        ConfigModoPagina.Direcao =
            static_cast<TPosDirecao>(std::clamp(inteiro(conteudo).value_or(0), 0, 3));
        return {};
    }
    if (tag == "<mp_esquerda>")
        return defineInteiro([this](int v) { ConfigModoPagina.Esquerda = v; });
    if (tag == "<mp_topo>")
        return defineInteiro([this](int v) { ConfigModoPagina.Topo = v; });
    if (tag == "<mp_largura>")
        return defineInteiro([this](int v) { ConfigModoPagina.Largura = v; });
    if (tag == "<mp_altura>")
        return defineInteiro([this](int v) { ConfigModoPagina.Altura = v; });
    // Byte-sized settings keep only the low 8 bits of the number, so 300 becomes 44.
    if (tag == "<mp_espaco>")
        return defineInteiro(
            [this](int v) { ConfigModoPagina.EspacoEntreLinhas = static_cast<uint8_t>(v); });
    if (tag == "<mp_pos>") {
        // "x,y" places the page cursor: "10,20" gives (10, 20), "10" gives (10, 0), and any part
        // that is not a number gives 0.
        const qsizetype virgula = conteudo.indexOf(',');
        const QByteArray x = virgula < 0 ? conteudo : conteudo.left(virgula);
        const QByteArray y = virgula < 0 ? QByteArray() : conteudo.mid(virgula + 1);
        return m.ComandoPosicionaModoPagina(QPoint(inteiro(x).value_or(0), inteiro(y).value_or(0)));
    }
    if (tag == "<logo_imprimir>") {
        if (auto v = booleano(conteudo)) {
            // The tag says whether to print and the setting says whether to ignore, so the value
            // is inverted; content that is not a boolean leaves it unchanged.
            ConfigLogo.IgnorarLogo = !*v;
        }
        return {};
    }
    if (tag == "<logo_kc1>")
        return defineInteiro([this](int v) { ConfigLogo.KeyCode1 = static_cast<uint8_t>(v); });
    if (tag == "<logo_kc2>")
        return defineInteiro([this](int v) { ConfigLogo.KeyCode2 = static_cast<uint8_t>(v); });
    if (tag == "<logo_fatorx>")
        return defineInteiro([this](int v) { ConfigLogo.FatorX = static_cast<uint8_t>(v); });
    if (tag == "<logo_fatory>")
        return defineInteiro([this](int v) { ConfigLogo.FatorY = static_cast<uint8_t>(v); });
    if (tag == "<bmp>") {
        const QByteArray t = conteudo.trimmed();
        if (t.isEmpty()) {
            return {};
        }
        std::optional<ImagemMono> imagem;
        static const QRegularExpression arte("^[01]{10}");
        // The content is read as ASCII art when its first ten bytes are all '0' or '1', otherwise
        // as Base64 when it has that form, and otherwise as a file path; the art test comes first
        // because a text of 0s and 1s can also pass the Base64 test.
        if (arte.match(QString::fromLatin1(t.left(10))).hasMatch()) {
            imagem = ImagemDeArteAscii(t);
        } else if (ehBase64(t)) {
            imagem = ImagemDeBmp(QByteArray::fromBase64(t));
        } else {
            // No file's name holds a NUL (and Qt would warn of it on every such picture).
            QFile arquivo(QString::fromLocal8Bit(t));
            if (t.contains('\0') || !arquivo.exists()) {
                throw EPosPrinterException(
                    QString("Arquivo: %1 não encontrado").arg(QString::fromLocal8Bit(t)));
            }
            // Only a regular file of a picture's size is read (not /dev/zero, not a folder).
            const QFileInfo info(arquivo);
            if (info.isFile() && info.size() <= kTamanhoMaximoBmp &&
                arquivo.open(QIODevice::ReadOnly)) {
                imagem = ImagemDeBmp(arquivo.read(kTamanhoMaximoBmp));
            }
        }
        // A picture that could not be read, or that has no width or height, prints nothing.
        if (!imagem || imagem->Largura == 0 || imagem->Altura == 0) {
            return {};
        }
        return m.ComandoImprimirImagemRasterStr(imagem->Raster, imagem->Largura, imagem->Altura);
    }
    // A block tag not handled here returns its content unchanged.
    return conteudo;
}
