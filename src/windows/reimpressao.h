#pragma once

#include "documents/reimpressao.h"
#include "modelo.h"

class Caixa;
class ImpressaoVenda;
class ModeloQuery;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

// "Reimpressão": the finished sales of a period; Enter or a double-click prints the chosen
// sale's receipt and picking list again, the grid's menu (the right button, F11 or the Menu key)
// one of them or the drawer's last documents. Beside the list, the receipt as it will come out
// of the printer.
class TfrmReimpressao : public TfrmModelo {
    Q_OBJECT
public:
    TfrmReimpressao(Caixa& caixa, ImpressaoVenda& impressao, QWidget* pai = nullptr);

    QPushButton *btnPesquisar, *btnSair;
    QDateEdit *dt1, *dt2;
    QTableView* DBGrid1;
    QMenu* MenuGrade;
    QAction *i1, *I2, *acaoFechamento, *acaoMovimentos;
    // The till's day's documents: the last closing report, the session's slips.
    std::function<void()> ReimprimeFechamento, ReimprimeMovimentos;
    QLabel* Previa;
    QLabel* lblTeclas;  // the keys, on screen

    void btnPesquisarClick();
    void DBGrid1DblClick();
    void i1Click();
    void I2Click();
    // The sale of the selected row; 0 when the list is empty.
    qint64 Selecionado() const;
    void AbreMenu();

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;

private:
    void mostraPrevia();
    bool executa(const std::function<void(qint64)>& comando);

    Caixa& caixa_;
    ImpressaoVenda& impressao_;
    Reimpressao logica_;
    ModeloQuery* modelo_;
};
