#pragma once

#include "pos_printer_tipos.h"

#include <QByteArray>
#include <QPoint>
#include <QStringList>

class TPosPrinter;

// The base of every printer model: its command record and the builders that turn tags into the
// model's bytes. The base prints text only: no code page, drawer, logo, image or page-mode
// commands, and barcodes and QR codes as their text.
class TPosPrinterClass {
public:
    explicit TPosPrinterClass(TPosPrinter& posPrinter);
    virtual ~TPosPrinterClass() = default;
    TPosPrinterClass(const TPosPrinterClass&) = delete;
    TPosPrinterClass& operator=(const TPosPrinterClass&) = delete;

    TPosComandos Cmd;
    TPosRazaoColunaFonte RazaoColunaFonte;
    QStringList TagsNaoSuportadas;
    QStringList Info;  // name=value pairs read from the printer
    QString ModeloStr = QStringLiteral("Texto");
    TPosPrinter& PosPrinter;

    virtual void AntesDecodificar(QByteArray& texto);
    virtual void AdicionarBlocoResposta(const QByteArray& bloco);
    virtual void DepoisDecodificar(QByteArray& texto);
    virtual bool TraduzirTag(const QByteArray& tag, QByteArray& traduzida);
    virtual bool TraduzirTagBloco(const QByteArray& tag, const QByteArray& conteudo,
                                  QByteArray& traduzida);
    virtual QByteArray ComandoCodBarras(const QByteArray& tag, const QByteArray& codigo);
    virtual QByteArray ComandoQrCode(const QByteArray& codigo);
    virtual QByteArray ComandoEspacoEntreLinhas(uint8_t espacos);
    virtual QByteArray ComandoPaginaCodigo(TPosPaginaCodigo pagina);
    virtual QByteArray ComandoGaveta(int numero);
    virtual QByteArray ComandoInicializa();
    virtual QByteArray ComandoPuloLinhas(int linhas);
    virtual QByteArray ComandoFonte(TPosTipoFonte tipo, bool ligar);
    virtual QByteArray ComandoConfiguraModoPagina();
    virtual QByteArray ComandoPosicionaModoPagina(QPoint ponto);
    virtual QByteArray ComandoCarregaCheque();
    virtual QByteArray ComandoEjetarCheque();
    virtual void Configurar();
    virtual void LerStatus(TPosPrinterStatus& status);
    virtual QString LerInfo();
    virtual QByteArray ComandoLerCMC7();
    virtual QByteArray LeituraCheque();
    // raster: rows of `largura` pixels, one bit each, most significant bit first, rows padded
    // to whole bytes; a set bit is a printed dot.
    virtual QByteArray ComandoImprimirImagemRasterStr(const QByteArray& raster, int largura,
                                                      int altura);
    virtual QByteArray ComandoLogo();
    virtual QByteArray ComandoGravarLogoRasterStr(const QByteArray& raster, int largura,
                                                  int altura);
    virtual QByteArray ComandoApagarLogo();
};
