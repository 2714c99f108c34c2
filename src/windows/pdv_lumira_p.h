#pragma once

#include "balanca/balanca_em_segundo_plano.h"
#include "cliente_da_janela.h"
#include "contingencia_da_janela.h"
#include "documents/impressao_venda.h"
#include "documents/impressora_venda.h"
#include "escala_proporcional.h"
#include "gaveta_da_janela.h"
#include "posprinter/pos_printer.h"
#include "selling/caixa.h"

#include <QWidget>
#include <functional>
#include <memory>

class Conexao;
class Dialogos;
class GradeItens;
class QLabel;
class QLineEdit;
class QMenu;

// The sale window: the register's main window and the cashier's working surface. Its texts come
// from the register (Caixa::Tela); its keys run the register's commands.
class TfrmPdvLumiraP : public QWidget {
    Q_OBJECT
public:
    // `arquivoIni`: the printer settings file (beside the program unless a test says otherwise).
    TfrmPdvLumiraP(Conexao& conexao, Dialogos& dialogos, QWidget* pai = nullptr,
                   const QString& arquivoIni = PainelImpressora::CaminhoPadrao());

    Caixa& caixa() { return caixa_; }
    EstadoCaixa& Estado() { return caixa_.Estado; }

    // The printer model, code-page and port lists of the printer settings.
    void PreencheListasImpressora(const QStringList& modelos, const QStringList& paginas,
                                  const QStringList& portas);
    const QStringList& Modelos() const { return modelos_; }
    const QStringList& PaginasCodigo() const { return paginasCodigo_; }
    const QStringList& Portas() const { return portas_; }

    ~TfrmPdvLumiraP() override;

    // Shows the register's texts on the labels, fields and the item list.
    void Espelha();

    // After the login: selling through an outage from the local copy in the operator's data
    // folder (refreshed every few minutes), the journal's sales delivered in the background when
    // the server answers, and a sale left open in contingency taken up again.
    // A copy older than `horasCopiaAntiga` is warned of when contingency begins; each refresh of
    // the copy also brings the local verifier of logins (`verificador`) up to date. After a
    // login without the server the register starts in contingency; false when it cannot (no
    // copy of this shop: the cashier was told).
    bool IniciaContingencia(const QString& retrato, const QString& diario,
                            int horasCopiaAntiga = 24, const QString& verificador = {});

    // The till's day (opening after a login, cash drops and top-ups, the closing).
    GavetaDaJanela& Gaveta() { return gaveta_; }
    // The pole display facing the customer, on its port; the sale's moments reach it from now on.
    void IniciaVisor(const VisorCliente::Configuracao& configuracao);
    // The checkout scale: products sold by the kilo take their weight from it; F4 shows it.
    void IniciaBalanca(const Balanca::Configuracao& configuracao);
    LadoDoCliente& Cliente() { return cliente_.Lado(); }
    // Leaving the register: the pole display and the customer's screen say it is closed.
    void DespedeDoCliente();

    // Commands of the menu.
    void AbrirCupom1Click();
    void Calculadora1Click();
    void ReimprimeCupom1Click();
    void ConsultadeProdutos1Click();
    void EncerrarVenda1Click();
    void DescontoGlobal1Click();
    void InformarCliente1Click();
    void CONFIGURAODAIMPRESSORA1Click();
    void RelatriodeVendas1Click();
    // Reads the printer settings file into the hidden settings panel (start-up); a failure is
    // shown and the register goes on.
    void LerINI();

    // The receipt printer, for the program's life, and the hidden settings panel (Panel3).
    TPosPrinter PosPrinter1;
    PainelImpressora Panel3;

    QWidget* Image1;
    QLabel *lblProd, *lblUnitario, *lblSubTotal, *lblTotal, *lblDesconto, *lblQtItens, *lblCOO,
        *lblMensagem, *lblUsuario, *lblCaixa, *lblAtualizacao, *lblConexao;
    QLineEdit* Edit1;
    QLineEdit* EditNum15;
    GradeItens* DBCtrlGrid1;
    QMenu* MenuComandos;

protected:
    bool FormKeyDown(QKeyEvent* tecla);
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    void mostraConexao();
    QLabel* Label52_ = nullptr;  // "Atualizado em:", hidden while lblConexao speaks
    // Runs a command with the typed texts copied in; an error it does not handle itself is shown
    // with its own text. The screen shows the register's texts afterwards.
    void executa(const std::function<void()>& comando);
    void montaTela();
    void montaMenu();

    Caixa caixa_;
    Dialogos& dialogos_;
    ContingenciaDaJanela contingencia_;
    ImpressaoVenda impressao_;
    GavetaDaJanela gaveta_;
    std::function<void(const QString&)> ditoNaLinhaDeEstado(QString& dito);
    ClienteDaJanela cliente_;
    std::unique_ptr<BalancaEmSegundoPlano> balanca_;
    QString mensagemBalanca_;
    QString mensagemVisor_;
    EscalaProporcional escala_{QSize(864, 522)};
    bool ativada_ = false;
    QStringList modelos_;
    QStringList paginasCodigo_;
    QStringList portas_;
};
