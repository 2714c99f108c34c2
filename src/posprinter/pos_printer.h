#pragma once

#include "posprinter/comum/pos_printer_tipos.h"
#include "posprinter/comum/pos_resposta.h"
#include "posprinter/models/pos_printer_class.h"
#include "posprinter/portas/pos_device.h"
#include "posprinter/pos_tag_processor.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TPosPrinter;

// The document lines of the next job. Every change checks the automatic flush (LinhasBuffer).
class TPosBuffer {
public:
    explicit TPosBuffer(TPosPrinter& impressora) : impressora_(impressora) {}
    void Add(const QString& linha);
    void Insert(int indice, const QString& linha);
    void Clear();
    int Count() const { return static_cast<int>(linhas_.size()); }
    const QStringList& Linhas() const { return linhas_; }

private:
    TPosPrinter& impressora_;
    QStringList linhas_;
};

// The receipt printer: holds the document lines, has the tags turned into the model's command
// bytes, converts the text to the printer's code page and sends it through the port (Device).
// The port, code page, columns, barcode, QR code, logo, drawer and page-mode settings, the font
// and the alignment are the fields of TPosImpressoraDoModelo, which the model reads.
class TPosPrinter : public TPosImpressoraDoModelo {
public:
    TPosPrinter();
    ~TPosPrinter();
    TPosPrinter(const TPosPrinter&) = delete;
    TPosPrinter& operator=(const TPosPrinter&) = delete;

    // --- settings -------------------------------------------------------------------------
    TPosPrinterModelo Modelo() const { return modelo_; }
    void SetModelo(TPosPrinterModelo modelo);
    QString Porta() const { return Device.Porta(); }
    void SetPorta(const QString& porta) { Device.SetPorta(porta); }
    int LinhasEntreCupons = 0;
    bool CortaPapel = true;
    TPosTipoCorte TipoCorte = TPosTipoCorte::ctTotal;
    bool TraduzirTags() const { return TagProcessor.TraduzirTags; }
    void SetTraduzirTags(bool v) { TagProcessor.TraduzirTags = v; }
    bool IgnorarTags() const { return TagProcessor.IgnorarTags; }
    void SetIgnorarTags(bool v) { TagProcessor.IgnorarTags = v; }
    int LinhasBuffer = 0;
    bool ControlePorta = false;
    bool VerificarImpressora = false;
    QString ArqLOG;
    std::function<void(QByteArray& linha, bool& tratado)> OnGravarLog;
    std::function<void(const QByteArray& bytes, bool& tratado)> OnEnviarStringDevice;
    // A model object supplied by the host for ppExterno (not owned).
    TPosPrinterClass* ModeloExterno = nullptr;
    // How the component waits after a cut or a drawer pulse; replaceable for tests.
    std::function<void(int ms)> Aguardar;

    // --- state ----------------------------------------------------------------------------
    bool Ativo() const { return ativo_; }
    void SetAtivo(bool ativo) { ativo ? Ativar() : Desativar(); }
    TPosBuffer Buffer;
    TPosTagProcessor TagProcessor;
    const QStringList& TagsNaoSuportadas() const { return modeloAtual().TagsNaoSuportadas; }
    int Colunas() const;
    int ColunasFonteCondensada() const;
    int ColunasFonteExpandida() const;
    bool Inicializada = false;
    bool ModoPagina = false;
    int TemGuilhotina();
    int TemCheque() override;
    int TemAutenticacao();
    int TemMICR();
    TPosPrinterClass& PosPrinter() { return modeloAtual(); }

    // --- operations -----------------------------------------------------------------------
    void Ativar() override;
    void Desativar();
    void Imprimir(const QString& AString = QString(), bool PulaLinha = false,
                  bool DecodificarTags = true, bool CodificarPagina = true, int Copias = 1);
    void ImprimirLinha(const QString& AString);
    void ImprimirCmd(const QByteArray& comando);
    void Zerar();
    void Inicializar();
    void Reset();
    void PularLinhas(int linhas = 0);
    void CortarPapel(bool parcial = false);
    void AbrirGaveta(int gaveta = 1);
    TPosPrinterStatus LerStatusImpressora(int tentativas = 1);
    QString LerInfoImpressora();
    void LerRecursosImpressora();
    QByteArray TxRx(const QByteArray& comando, int bytesParaLer = 1, int timeOutMs = 0,
                    bool esperaTerminador = false) override;
    void RetornarTags(QStringList& lista, bool incluiAjuda) const;
    void ImprimirTags();
    void GravarLog(const QByteArray& texto, bool traduz = false, bool adicionaTempo = false);
    static QByteArray LegivelParaLog(const QByteArray& texto) { return ::LegivelParaLog(texto); }
    void EnviarStringDevice(QByteArray bytes);

private:
    friend class TPosBuffer;
    TPosPrinterClass& modeloAtual() const { return *modeloAtual_; }
    void registraTags();
    void EsvaziarBufferCheio();
    void ExecutarTagSimples(const QByteArray& tag, QByteArray& traduzida);
    void ExecutarTagBloco(const QByteArray& tag, const QByteArray& conteudo, QByteArray& traduzida);
    QByteArray efeitoTagSimples(const QByteArray& tag);
    QByteArray efeitoTagBloco(const QByteArray& tag, const QByteArray& conteudo);
    void AjustarFonteStatus(const QByteArray& tag);
    QByteArray DecodificarConteudo(QByteArray texto);
    bool PodeLerDaPorta() const;
    void AbrirPortaSeFechada();
    void FecharPortaAposEnvio();
    void restauraAtivo(bool estava);
    bool naoSuportada(const QByteArray& tag) const;
    bool registrando() const;

    TPosPrinterModelo modelo_ = TPosPrinterModelo::ppTexto;
    std::unique_ptr<TPosPrinterClass> modeloProprio_;
    TPosPrinterClass* modeloAtual_ = nullptr;
    bool ativo_ = false;
    int temGuilhotina_ = -2, temCheque_ = -2, temAutenticacao_ = -2, temMICR_ = -2;
};
