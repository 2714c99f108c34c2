#pragma once

#include "documents/impressora_venda.h"
#include "modelo.h"

#include <QPointer>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QToolButton;
class QLineEdit;

// "CONFIGURAÇÃO DE IMPRESSÃO": the printer settings edited and applied to the sale window's
// printer; "Ativar" activates it and saves the file, and closes the window either way.
class TfrmConfiguracao : public TfrmModelo {
    Q_OBJECT
public:
    // `doCaixa`: the sale window's settings panel, whose automatic printing follows this one.
    TfrmConfiguracao(Conexao& conexao, Dialogos& dialogos, PainelImpressora& doCaixa,
                     const QStringList& filas, QWidget* pai = nullptr);

    QComboBox *cbxModelo, *cbxPorta, *cbxPagCodigo;
    QToolButton *btSerial, *SbArqLog;
    QSpinBox *seColunas, *seEspLinhas, *seLinhasBuffer, *seLinhasPular, *seBarrasLargura,
        *seBarrasAltura, *seQRCodeTipo, *seQRCodeLarguraModulo, *seQRCodeErrorLevel, *seLogoKC1,
        *seLogoKC2, *seLogoFatorX, *seLogoFatorY, *seGavetaNum, *seGavetaTempoON, *seGavetaTempoOFF;
    QCheckBox *cbControlePorta, *cbCortarPapel, *cbTraduzirTags, *cbIgnorarTags, *cbHRI,
        *cbGavetaSinalInvertido, *cbImprimirAutomaticamente, *cbMapaSeparacao;
    QLineEdit* edLog;
    QPushButton *bAtivar, *btnSair;

    void LerINI();
    void bAtivarClick();

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;

private:
    QSpinBox* spin(int minimo, int maximo, int ConfiguracaoImpressora::*campo);
    QCheckBox* caixa(const QString& texto, bool ConfiguracaoImpressora::*campo);
    void espelha();
    void copia();

    PainelImpressora painel_;
    PainelImpressora& doCaixa_;
    std::vector<std::function<void()>> espelhos_;
    std::vector<std::function<void()>> copias_;
};
