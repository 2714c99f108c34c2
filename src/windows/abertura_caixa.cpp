/*
 * Builds the cash-opening dialog on the base window's two panels and handles its keys. Esc rejects
 * the dialog, Enter validates the typed float and stores it in Fundo before accepting, and any
 * other key goes to the base handler.
 */
#include "abertura_caixa.h"

#include "registro/dialogos.h"
#include "valores/dinheiro.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

TfrmAberturaCaixa::TfrmAberturaCaixa(Conexao& conexao, Dialogos& dialogos, QWidget* pai)
    : TfrmModelo(conexao, dialogos, pai) {
    setWindowTitle("ABERTURA DE CAIXA");
    auto* topo = new QHBoxLayout(Panel1);
    TituloDoPainel(topo, "ABERTURA DE CAIXA");
    BotaoSair(topo);
    auto* corpo = new QFormLayout(Panel2);
    edtFundo = new QLineEdit(Panel2);
    edtFundo->setObjectName("edtFundo");
    edtFundo->setMaxLength(12);
    corpo->addRow("FUNDO DE TROCO", edtFundo);
    resize(380, 130);
    edtFundo->setFocus();
}

bool TfrmAberturaCaixa::FormKeyDown(QKeyEvent* tecla) {
    if (tecla->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
        const Dinheiro fundo = Dinheiro::DeTexto(edtFundo->text());
        // An empty field is refused explicitly because DeTexto turns unreadable text into zero,
        // which would otherwise pass. Negative amounts are refused too, while a typed "0" is
        // accepted.
        if (edtFundo->text().trimmed().isEmpty() || fundo < Dinheiro()) {
            dialogos().Mensagem("Atenção", "Informe o fundo de troco contado na gaveta.",
                                Icone::Aviso);
            edtFundo->selectAll();
            return true;
        }
        // Fundo is set only here, just before accept, so the caller reads it after an accepted
        // dialog.
        Fundo = fundo;
        accept();
        return true;
    }
    return TfrmModelo::FormKeyDown(tecla);
}
