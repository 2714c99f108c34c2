/*
 * A printer settings form over its own PainelImpressora, built from the sale window's printer and
 * INI file, which keeps the values in Controles. Each spin box or check box made by spin or caixa
 * registers two closures bound to one ConfiguracaoImpressora field. The espelhos_ closures copy
 * the field into the widget, and the copias_ closures copy the widget back into the field. espelha
 * runs after every panel read or change (INI load, model or port choice, activation), and copia
 * runs just before activation, so widgets and Controles are brought in step only at those points.
 * Panel errors are shown as messages and do not stop the form.
 */
#include "configuracao.h"

#include "posprinter/comum/pos_printer_tipos.h"
#include "posprinter/pos_printer.h"
#include "registro/dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

// A pointer-to-member lets one helper serve every int field. For example, spin(1, 999,
// &C::Colunas) ties seColunas to Controles.Colunas. QSpinBox::setValue clamps to the range, so a
// stored 0 columns would show as 1, and the next copia writes 1 back.
QSpinBox* TfrmConfiguracao::spin(int minimo, int maximo, int ConfiguracaoImpressora::*campo) {
    auto* s = new QSpinBox(this);
    s->setRange(minimo, maximo);
    // Each closure captures this and the widget, and runs only from espelha or copia.
    espelhos_.push_back([this, s, campo] { s->setValue(painel_.Controles.*campo); });
    copias_.push_back([this, s, campo] { painel_.Controles.*campo = s->value(); });
    return s;
}

// The same pair of closures as spin, for bool fields and check boxes.
QCheckBox* TfrmConfiguracao::caixa(const QString& texto, bool ConfiguracaoImpressora::*campo) {
    auto* c = new QCheckBox(texto, this);
    espelhos_.push_back([this, c, campo] { c->setChecked(painel_.Controles.*campo); });
    copias_.push_back([this, c, campo] { painel_.Controles.*campo = c->isChecked(); });
    return c;
}

TfrmConfiguracao::TfrmConfiguracao(Conexao& conexao, Dialogos& dialogos, PainelImpressora& doCaixa,
                                   const QStringList& filas, QWidget* pai)
    : TfrmModelo(conexao, dialogos, pai),
      painel_(doCaixa.Impressora(), doCaixa.ArquivoIni(), false),
      doCaixa_(doCaixa) {
    // This gives painel_ the sale window's panel, whose automatic printing the header says follows
    // this one.
    painel_.PainelDoCaixa = &doCaixa_;
    using C = ConfiguracaoImpressora;
    setWindowTitle("CONFIGURAÇÃO DE IMPRESSÃO");
    auto* topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(8, 2, 8, 2);
    topo->addStretch(1);
    btnSair = BotaoSair(topo);

    cbxModelo = new QComboBox(this);
    cbxModelo->setObjectName("cbxModelo");
    cbxModelo->addItems(NomesModelos());
    cbxPorta = new QComboBox(this);
    cbxPorta->setObjectName("cbxPorta");
    // The combo is editable so a port not among the listed queues can be typed. copia reads it
    // back with currentText.
    cbxPorta->setEditable(true);
    cbxPorta->addItems(filas);
    btSerial = new QToolButton(this);
    btSerial->setText("...");
    seColunas = spin(1, 999, &C::Colunas);
    seEspLinhas = spin(0, 255, &C::EspacoEntreLinhas);
    seLinhasBuffer = spin(0, 255, &C::LinhasBuffer);
    seLinhasPular = spin(0, 255, &C::LinhasPular);
    cbControlePorta = caixa("Controle Porta", &C::ControlePorta);
    cbCortarPapel = caixa("Cortar Papel", &C::CortarPapel);
    cbTraduzirTags = caixa("TraduzirTags", &C::TraduzirTags);
    cbIgnorarTags = caixa("IgnorarTags", &C::IgnorarTags);
    edLog = new QLineEdit("PosPrinter.log", this);
    SbArqLog = new QToolButton(this);
    SbArqLog->setText("...");
    cbxPagCodigo = new QComboBox(this);
    cbxPagCodigo->addItems(NomesPaginasCodigo());
    bAtivar = new QPushButton("Ativar", this);
    bAtivar->setObjectName("bAtivar");
    bAtivar->setAutoDefault(false);
    seBarrasLargura = spin(0, 5, &C::BarrasLargura);
    seBarrasAltura = spin(0, 255, &C::BarrasAltura);
    cbHRI = caixa("Exibe Numero", &C::HRI);
    seQRCodeTipo = spin(1, 2, &C::QRCodeTipo);
    seQRCodeLarguraModulo = spin(1, 16, &C::QRCodeLarguraModulo);
    seQRCodeErrorLevel = spin(0, 3, &C::QRCodeErrorLevel);
    seLogoKC1 = spin(0, 126, &C::LogoKC1);
    seLogoKC2 = spin(0, 126, &C::LogoKC2);
    seLogoFatorX = spin(1, 4, &C::LogoFatorX);
    seLogoFatorY = spin(1, 4, &C::LogoFatorY);
    seGavetaNum = spin(1, 2, &C::GavetaNumero);
    seGavetaTempoON = spin(50, 250, &C::GavetaTempoOn);
    seGavetaTempoOFF = spin(50, 250, &C::GavetaTempoOff);
    cbGavetaSinalInvertido = caixa("Invertido", &C::GavetaSinalInvertido);
    cbImprimirAutomaticamente = caixa("Imprimir Automaticamente", &C::ImprimirAutomaticamente);
    cbImprimirAutomaticamente->setObjectName("cbImprimirAutomaticamente");
    cbMapaSeparacao = caixa("Imprimir Mapa de Separação", &C::ImprimirMapaDeSeparacao);

    // grupo builds a group box with a form layout. An empty label puts the widget on a full row,
    // as with the check boxes and the Ativar button.
    auto grupo = [this](const QString& titulo, QList<QPair<QString, QWidget*>> campos) {
        auto* g = new QGroupBox(titulo, Panel2);
        auto* f = new QFormLayout(g);
        for (const auto& [rotulo, campo] : campos) {
            rotulo.isEmpty() ? f->addRow(campo) : f->addRow(rotulo, campo);
        }
        return g;
    };
    auto* porta = new QWidget(this);
    auto* lp = new QHBoxLayout(porta);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->addWidget(cbxPorta, 1);
    lp->addWidget(btSerial);
    auto* log = new QWidget(this);
    auto* ll = new QHBoxLayout(log);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(edLog, 1);
    ll->addWidget(SbArqLog);
    auto* grade = new QGridLayout(Panel2);
    // "Configuração" spans rows 0–2 of column 0. The other four groups stack in column 1, rows
    // 0–3, and the two printing check boxes sit at rows 3 and 4 of column 0.
    grade->addWidget(grupo("Configuração", {{"Modelo", cbxModelo},
                                            {"Porta", porta},
                                            {"Colunas", seColunas},
                                            {"Espaços", seEspLinhas},
                                            {"Buffer", seLinhasBuffer},
                                            {"Linhas Pular", seLinhasPular},
                                            {"", cbControlePorta},
                                            {"", cbCortarPapel},
                                            {"", cbTraduzirTags},
                                            {"", cbIgnorarTags},
                                            {"Arq.Log:", log},
                                            {"Pag.codigo", cbxPagCodigo},
                                            {"", bAtivar}}),
                     0, 0, 3, 1);
    grade->addWidget(grupo("Cod.Barras",
                           {{"Largura", seBarrasLargura}, {"Altura", seBarrasAltura}, {"", cbHRI}}),
                     0, 1);
    grade->addWidget(grupo("QRCode", {{"Tipo", seQRCodeTipo},
                                      {"Largura Mod.", seQRCodeLarguraModulo},
                                      {"ErrorLevel", seQRCodeErrorLevel}}),
                     1, 1);
    grade->addWidget(grupo("LogoTipo", {{"KC1", seLogoKC1},
                                        {"KC2", seLogoKC2},
                                        {"FatorX", seLogoFatorX},
                                        {"FatorY", seLogoFatorY}}),
                     2, 1);
    grade->addWidget(grupo("Gaveta", {{"Gaveta", seGavetaNum},
                                      {"ON", seGavetaTempoON},
                                      {"OFF", seGavetaTempoOFF},
                                      {"", cbGavetaSinalInvertido}}),
                     3, 1);
    grade->addWidget(cbImprimirAutomaticamente, 3, 0);
    grade->addWidget(cbMapaSeparacao, 4, 0);
    resize(640, 560);

    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(bAtivar, &QPushButton::clicked, this, &TfrmConfiguracao::bAtivarClick);
    // activated is emitted only for a user's choice, not for setCurrentIndex in espelha, so
    // mirroring never re-triggers a model change.
    connect(cbxModelo, &QComboBox::activated, this, [this](int indice) {
        try {
            painel_.cbxModeloChange(indice);
        } catch (const std::exception& e) {
            this->dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
        }
        // espelha runs even after an error, so the widgets show whatever the panel now holds.
        espelha();
    });
    // textActivated fires on a user's pick, or on Enter in the editable text, and is likewise not
    // emitted by setEditText in espelha.
    connect(cbxPorta, &QComboBox::textActivated, this, [this](const QString& porta) {
        try {
            painel_.cbxPortaChange(porta);
        } catch (const std::exception& e) {
            this->dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
        }
        espelha();
    });
    // Reading the INI here fills every widget before the form is shown.
    LerINI();
}

void TfrmConfiguracao::LerINI() {
    try {
        painel_.LerINI();
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
    }
    // espelha also runs after a failed read, showing the panel's values as they stand.
    espelha();
}

void TfrmConfiguracao::espelha() {
    for (const auto& f : espelhos_) {
        f();
    }
    const ConfiguracaoImpressora& c = painel_.Controles;
    // An index outside the list becomes -1, which shows no selection. For example, Modelo 7 with 5
    // entries shows none, and copia would then store -1.
    cbxModelo->setCurrentIndex(c.Modelo >= 0 && c.Modelo < cbxModelo->count() ? c.Modelo : -1);
    cbxPorta->setEditText(c.Porta);
    edLog->setText(c.ArqLog);
    cbxPagCodigo->setCurrentIndex(
        c.PaginaDeCodigo >= 0 && c.PaginaDeCodigo < cbxPagCodigo->count() ? c.PaginaDeCodigo : -1);
    // The button caption and the serial button's visibility and enabled state are taken from the
    // panel state here, so they refresh with it.
    bAtivar->setText(painel_.bAtivarCaption());
    btSerial->setVisible(painel_.btSerialVisivel());
    btSerial->setEnabled(painel_.btSerialHabilitado());
}

void TfrmConfiguracao::copia() {
    for (const auto& f : copias_) {
        f();
    }
    ConfiguracaoImpressora& c = painel_.Controles;
    // currentIndex is -1 when nothing is selected.
    c.Modelo = cbxModelo->currentIndex();
    c.Porta = cbxPorta->currentText();
    c.ArqLog = edLog->text();
    c.PaginaDeCodigo = cbxPagCodigo->currentIndex();
}

void TfrmConfiguracao::bAtivarClick() {
    // The form takes no input while the panel activates.
    setEnabled(false);
    // The widgets are copied first, so the panel activates with what the form shows.
    copia();
    try {
        painel_.bAtivarClick();
    } catch (const std::exception& e) {
        dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
    }
    setEnabled(true);
    espelha();
    // The form is accepted even after an activation error.
    accept();
}

bool TfrmConfiguracao::FormKeyDown(QKeyEvent* tecla) {
    // Esc rejects the form, and any other key goes to TfrmModelo.
    if (tecla->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return TfrmModelo::FormKeyDown(tecla);
}
