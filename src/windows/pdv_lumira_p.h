#pragma once

#include "sale/estado_caixa.h"

#include <QStringList>
#include <QWidget>

class Conexao;
class Dialogos;
class QLabel;
class QLineEdit;

// The sale window: the register's main window and the cashier's working surface.
class TfrmPdvLumiraP : public QWidget {
    Q_OBJECT
public:
    TfrmPdvLumiraP(Conexao& conexao, Dialogos& dialogos, QWidget* pai = nullptr);

    Conexao& conexao() { return conexao_; }
    EstadoCaixa& Estado() { return estado_; }

    // The printer model, code-page and port lists of the printer settings.
    void PreencheListasImpressora(const QStringList& modelos, const QStringList& paginas,
                                  const QStringList& portas);
    const QStringList& Modelos() const { return modelos_; }
    const QStringList& PaginasCodigo() const { return paginasCodigo_; }
    const QStringList& Portas() const { return portas_; }

    QLabel* lblAtualizacao;
    QLabel* lblCaixa;
    QLabel* lblUsuario;
    QLabel* lblMensagem;
    QLabel* lblProd;
    QLabel* lblTotal;
    QLineEdit* Edit1;
    QLineEdit* EditNum15;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    Conexao& conexao_;
    Dialogos& dialogos_;
    EstadoCaixa estado_;
    QStringList modelos_;
    QStringList paginasCodigo_;
    QStringList portas_;
};
