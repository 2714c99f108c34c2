#pragma once

#include "modelo.h"
#include "selling/busca_em_segundo_plano.h"
#include "selling/consulta_produtos.h"

class Caixa;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class ModeloConsultaProdutos;

// "Consulta de Produtos": finds a product by part of its description or barcode and hands it
// back to the sale window's code field.
class TfrmConsultaProdutos : public TfrmModelo {
    Q_OBJECT
public:
    TfrmConsultaProdutos(Caixa& caixa, QWidget* pai = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* btnSair;
    QTableView* DBGrid1;

    void DBGrid1DblClick();
    void btnSairClick();

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;
    // Down in the search field moves to the list; Enter in the list chooses.
    bool eventFilter(QObject* alvo, QEvent* evento) override;

    // The search of what was typed, at once (Enter, Down) instead of when the typing pauses.
    void PesquisaPendente();

private:
    void Edit1Change(const QString& texto);
    void mostraLinhas();
    ConsultaProdutos consulta_;
    // What the typing asks for runs beside the window; a newer text abandons an older search.
    BuscaEmSegundoPlano busca_;
    ModeloConsultaProdutos* modelo_;
    QTimer* pausa_;
};
