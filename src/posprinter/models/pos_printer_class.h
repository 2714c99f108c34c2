#pragma once

#include "posprinter/comum/pos_printer_tipos.h"
#include "posprinter/portas/pos_device.h"

#include <QByteArray>
#include <QPoint>
#include <QStringList>

// The printer as its model sees it: the settings the model's commands read (and the columns a
// model may learn from the printer), and the calls back into the printer component, which
// implements this.
class TPosImpressoraDoModelo {
public:
    TPosDevice Device;
    TPosPaginaCodigo PaginaDeCodigo = TPosPaginaCodigo::pc850;
    int ColunasFonteNormal = 48;
    uint8_t EspacoEntreLinhas = 0;
    TPosConfigBarras ConfigBarras;
    TPosConfigQRCode ConfigQRCode;
    TPosConfigLogo ConfigLogo;
    TPosConfigGaveta ConfigGaveta;
    TPosConfigModoPagina ConfigModoPagina;
    TPosFonte FonteStatus;
    TPosTipoAlinhamento Alinhamento = TPosTipoAlinhamento::alEsquerda;

    virtual void Ativar() = 0;
    virtual int TemCheque() = 0;
    virtual QByteArray TxRx(const QByteArray& comando, int bytesParaLer = 1, int timeOutMs = 0,
                            bool esperaTerminador = false) = 0;

protected:
    TPosImpressoraDoModelo() = default;
    virtual ~TPosImpressoraDoModelo() = default;
};

// The base of every printer model: its command record and the builders that turn tags into the
// model's bytes. The base prints text only: no code page, drawer, logo, image or page-mode
// commands, and barcodes and QR codes as their text.
class TPosPrinterClass {
public:
    explicit TPosPrinterClass(TPosImpressoraDoModelo& posPrinter);
    virtual ~TPosPrinterClass() = default;
    TPosPrinterClass(const TPosPrinterClass&) = delete;
    TPosPrinterClass& operator=(const TPosPrinterClass&) = delete;

    TPosComandos Cmd;
    TPosRazaoColunaFonte RazaoColunaFonte;
    QStringList TagsNaoSuportadas;
    QStringList Info;  // name=value pairs read from the printer
    QString ModeloStr = QStringLiteral("Texto");
    TPosImpressoraDoModelo& PosPrinter;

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
