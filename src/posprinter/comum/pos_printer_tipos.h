/*
 * Declares the driver's shared vocabulary: model, code-page, font, alignment, status, direction
 * and cut enumerations, plus ConjuntoPos, a bit set over them. It also holds the configuration
 * records for barcodes, QR codes, logos, the drawer and page mode, and TPosComandos, the table of
 * command bytes each model fills in. The name lists and QuantidadeStatus follow the enumeration
 * ordinals, so any new enumerator must be added to them in the same position.
 */
#pragma once

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <initializer_list>

// The printer models and code pages, in the order the settings file stores their ordinals.
enum class TPosPrinterModelo {
    ppTexto,
    ppEscPosEpson,
    ppEscBematech,
    ppEscDaruma,
    ppEscVox,
    ppEscDiebold,
    ppEscEpsonP2,
    ppCustomPos,
    ppEscPosStar,
    ppEscZJiang,
    ppEscGPrinter,
    ppEscDatecs,
    ppEscSunmi,
    ppExterno,
};

enum class TPosPaginaCodigo { pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };

enum class TPosTipoFonte {
    ftNormal,
    ftCondensado,
    ftExpandido,
    ftNegrito,
    ftSublinhado,
    ftInvertido,
    ftItalico,
    ftFonteB,
    ftAlturaDupla,
};

enum class TPosTipoAlinhamento { alEsquerda, alCentro, alDireita };

enum class TPosTipoStatus {
    stErro,
    stApenasEscrita,
    stPoucoPapel,
    stSemPapel,
    stGavetaAberta,
    stImprimindo,
    stOffLine,
    stTampaAberta,
    stErroLeitura,
    stSlip,
    stMICR,
    stAguardandoSlip,
    stTOF,
    stBOF,
};

enum class TPosDirecao {
    dirEsquerdaParaDireita,
    dirTopoParaBaixo,
    dirDireitaParaEsquerda,
    dirBaixoParaTopo,
};

enum class TPosTipoCorte { ctTotal, ctParcial };

// A set of enumeration values, one bit each.
template <typename E>
class ConjuntoPos {
public:
    constexpr ConjuntoPos() = default;
    // Each listed value sets its bit; listing a value twice leaves it set once.
    constexpr ConjuntoPos(std::initializer_list<E> valores) {
        for (E v : valores) {
            Inclui(v);
        }
    }
    // The masked word converts to true for any non-zero bit.
    constexpr bool Contem(E v) const { return bits_ & bit(v); }
    constexpr void Inclui(E v) { bits_ |= bit(v); }
    constexpr void Exclui(E v) { bits_ &= ~bit(v); }
    // Alterna flips the value's bit: it adds the value when absent and removes it when present.
    constexpr void Alterna(E v) { bits_ ^= bit(v); }
    constexpr bool Vazio() const { return bits_ == 0; }
    // Keeps only the values also in `outro`.
    constexpr void Intersecao(ConjuntoPos outro) { bits_ &= outro.bits_; }
    constexpr bool operator==(const ConjuntoPos&) const = default;

private:
    // One bit per ordinal in a 32-bit word, so an enumeration can hold at most 32 values;
    // TPosTipoStatus uses 14 and TPosTipoFonte uses 9.
    static constexpr uint32_t bit(E v) { return 1u << static_cast<int>(v); }
    uint32_t bits_ = 0;
};

using TPosFonte = ConjuntoPos<TPosTipoFonte>;
using TPosPrinterStatus = ConjuntoPos<TPosTipoStatus>;

struct TPosConfigBarras {
    bool MostrarCodigo = false;
    int LarguraLinha = 0;
    int Altura = 0;
    int Margem = 0;
};

// The setters keep the values within their ranges.
class TPosConfigQRCode {
public:
    int Tipo() const { return tipo_; }
    int LarguraModulo() const { return largura_; }
    int ErrorLevel() const { return erro_; }
    void SetTipo(int v) { tipo_ = limita(v, 1, 2); }
    void SetLarguraModulo(int v) { largura_ = limita(v, 1, 16); }
    void SetErrorLevel(int v) { erro_ = limita(v, 0, 3); }

private:
    static int limita(int v, int minimo, int maximo) {
        // The value is clamped to the closed range: SetLarguraModulo(20) stores 16 and
        // SetErrorLevel(-1) stores 0.
        return std::max(std::min(v, maximo), minimo);
    }
    int tipo_ = 2;
    int largura_ = 4;
    int erro_ = 0;
};

struct TPosConfigLogo {
    bool IgnorarLogo = false;
    // Both key codes default to 32, the ASCII space.
    uint8_t KeyCode1 = 32;
    uint8_t KeyCode2 = 32;
    uint8_t FatorX = 1;
    uint8_t FatorY = 1;
};

struct TPosConfigGaveta {
    bool SinalInvertido = false;
    uint8_t TempoON = 50;
    uint8_t TempoOFF = 200;
};

struct TPosConfigModoPagina {
    int Largura = 0;
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    TPosDirecao Direcao = TPosDirecao::dirEsquerdaParaDireita;
    uint8_t EspacoEntreLinhas = 0;
};

// The command bytes of a printer model.
struct TPosComandos {
    // Every command not given a default here starts empty, and each model's constructor fills in
    // its own bytes.
    QByteArray Zera, EspacoEntreLinhas, EspacoEntreLinhasPadrao, LigaNegrito, DesligaNegrito,
        LigaExpandido, DesligaExpandido, LigaAlturaDupla, DesligaAlturaDupla, LigaSublinhado,
        DesligaSublinhado, LigaItalico, DesligaItalico, LigaCondensado, DesligaCondensado,
        LigaInvertido, DesligaInvertido, FonteNormal, FonteA, FonteB, AlinhadoEsquerda,
        AlinhadoDireita, AlinhadoCentro, Beep, CorteTotal, CorteParcial;
    // The length is passed explicitly so each is exactly one byte: LF (0x0A) for a line feed and
    // FF (0x0C) for a page feed.
    QByteArray PuloDeLinha = QByteArray("\x0A", 1);
    QByteArray PuloDePagina = QByteArray("\x0C", 1);
    QByteArray LigaModoPagina, DesligaModoPagina, ImprimePagina;
};

// How many normal-font columns one condensed or expanded column takes.
struct TPosRazaoColunaFonte {
    // With 48 normal columns, a condensed column takes 0.75 of one, so 48 / 0.75 = 64 condensed
    // columns fit; an expanded column takes 2, so 24 fit.
    double Condensada = 0.75;
    double Expandida = 2.0;
};

// The enumeration names, in order, as the settings window lists them.
const QStringList& NomesModelos();
const QStringList& NomesPaginasCodigo();
QString NomeStatus(TPosTipoStatus status);
// This must equal the number of TPosTipoStatus values and of NomeStatus's names.
constexpr int QuantidadeStatus = 14;

// Bytes written in hexadecimal ("1B 40"), for command tables.
QByteArray Hex(const char* texto);
