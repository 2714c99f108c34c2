/*
 * Asks for the amount and reason of a cash drop or a change supply, and confirms on Enter in the
 * last field. FormKeyDown checks the amount with valorAceito each time Enter leaves "VALOR" and
 * again at confirmation, so the caller's ConfereValor always sees the final amount. Only after
 * that must the reason be non-empty, and Confirmado is filled before accept.
 */
#include "movimento_caixa.h"

#include "caixa_letras.h"
#include "registro/dialogos.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

TfrmMovimentoCaixa::TfrmMovimentoCaixa(Conexao& conexao, Dialogos& dialogos, bool sangria,
                                       QWidget* pai)
    : TfrmModelo(conexao, dialogos, pai) {
    const QString titulo = sangria ? QStringLiteral("SANGRIA") : QStringLiteral("SUPRIMENTO");
    setWindowTitle(titulo);
    auto* topo = new QHBoxLayout(Panel1);
    TituloDoPainel(topo, titulo);
    BotaoSair(topo);
    auto* corpo = new QFormLayout(Panel2);
    edtValor = new QLineEdit(Panel2);
    edtValor->setObjectName("edtValor");
    edtValor->setMaxLength(12);
    edtMotivo = new QLineEdit(Panel2);
    edtMotivo->setObjectName("edtMotivo");
    edtMotivo->setMaxLength(60);
    CaixaLetras::Aplica(edtMotivo, CaixaLetras::Modo::Maiusculas);
    corpo->addRow("VALOR", edtValor);
    corpo->addRow("MOTIVO", edtMotivo);
    setTabOrder(edtValor, edtMotivo);
    resize(460, 160);
    edtValor->setFocus();
}

bool TfrmMovimentoCaixa::FormKeyDown(QKeyEvent* tecla) {
    if (tecla->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (enter && QApplication::focusWidget() == edtValor) {
        // A refused amount swallows Enter so the focus stays on it; an accepted one moves on.
        return valorAceito() ? TfrmModelo::FormKeyDown(tecla) : true;
    }
    // Any other key, or Enter outside both fields, gets the base behaviour.
    if (!enter || QApplication::focusWidget() != edtMotivo) {
        return TfrmModelo::FormKeyDown(tecla);
    }
    if (!valorAceito()) {
        return true;
    }
    const Dinheiro valor = Dinheiro::DeTexto(edtValor->text());
    // Spaces alone count as no reason; the amount read above is kept only once a reason is
    // present.
    if (edtMotivo->text().trimmed().isEmpty()) {
        dialogos().Mensagem("Atenção", "Informe o motivo.", Icone::Aviso);
        return true;
    }
    Confirmado = std::make_pair(valor, edtMotivo->text().trimmed());
    accept();
    return true;
}

bool TfrmMovimentoCaixa::valorAceito() {
    const Dinheiro valor = Dinheiro::DeTexto(edtValor->text());
    std::optional<QString> recusa;
    // Any amount not above Dinheiro() is refused before the caller's check is consulted.
    if (valor <= Dinheiro()) {
        recusa = QStringLiteral("Informe um valor maior que zero.");
    } else if (ConfereValor) {
        try {
            recusa = ConfereValor(valor);
        } catch (const std::exception& e) {
            recusa = QString::fromUtf8(e.what());
        }
    }
    if (!recusa) {
        return true;
    }
    dialogos().Mensagem("Atenção", *recusa, Icone::Aviso);
    // The focus returns to the amount with its text selected, so the next keys replace it.
    edtValor->setFocus();
    edtValor->selectAll();
    return false;
}
