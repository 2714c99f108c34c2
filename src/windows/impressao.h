#pragma once

#include "modelo.h"

#include <QStringList>

class QComboBox;
class QPlainTextEdit;

// "IMPRESSÃO": a plain-text document shown read-only and, on Esc and "Sim", printed on a page
// printer of the system in as many copies as asked. Any other key closes it.
class TfrmImpressao : public TfrmModelo {
    Q_OBJECT
public:
    TfrmImpressao(Conexao& conexao, Dialogos& dialogos, QWidget* pai = nullptr);

    QComboBox* ComboBox1;
    QPlainTextEdit* Memo1;

    void AdicionaLinhas(const QStringList& linhas);
    // One print job of the memo's lines on the printer chosen in the list.
    void ImprimirMemo();

protected:
    bool FormKeyDown(QKeyEvent* tecla) override;
};
