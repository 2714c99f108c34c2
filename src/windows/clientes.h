#pragma once

#include "modelo.h"

class Caixa;
class QLabel;
class QPushButton;
class ModeloQuery;
class QTableView;

// "Clientes": the customer list filtered by name; a chosen customer becomes the sale's.
class TfrmClientes : public TfrmModelo {
    Q_OBJECT
public:
    // `edtClientePagamento`: the payment window's "CPF/CLIENTE" when it is open, else null.
    TfrmClientes(Caixa& caixa, QLineEdit* edtClientePagamento, QWidget* pai = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;
    QTableView* DBGrid1;
    QPushButton* btnSair;

    void Edit1Change(const QString& texto);
    void DBGrid1DblClick();

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    Caixa& caixa_;
    QLineEdit* edtClientePagamento_;
    Query qryCliente;
    ModeloQuery* modelo_;
};
