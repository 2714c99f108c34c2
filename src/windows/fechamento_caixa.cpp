/*
 * Builds the blind-count window. It creates one line edit per counted tender from
 * TurnoCaixa::TiposContados, then the FICA NO CAIXA field, chained in that tab order, and a hidden
 * read-only table. mostraConferencia parses every field, passes the tender amounts to the injected
 * confere_ callback, and fills the table from the LinhaFechamento rows it returns. It keeps those
 * rows in Linhas and the parsed amount in FicaNoCaixa, which the caller reads after exec.
 * FormKeyDown runs the comparison on Enter in the last field and again just before asking to
 * close.
 */
#include "fechamento_caixa.h"

#include "registro/dialogos.h"
#include "servidor/erro_banco.h"
#include "valores/formato_numero.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Used for every money cell and for the prefilled earlier count, so a prefilled field holds the
// same text mostraConferencia later reads back with Dinheiro::DeTexto.
QString reais(Dinheiro valor) {
    return FormatFloat("##,##0.00", valor.ParaDouble());
}

}  // namespace

TfrmFechamentoCaixa::TfrmFechamentoCaixa(
    Conexao& conexao, Dialogos& dialogos, Confere confere,
    const std::optional<std::map<QString, Dinheiro>>& contagemAnterior, QWidget* pai)
    : TfrmModelo(conexao, dialogos, pai), confere_(std::move(confere)) {
    setWindowTitle("FECHAMENTO DE CAIXA");
    auto* topo = new QHBoxLayout(Panel1);
    TituloDoPainel(topo, "FECHAMENTO DE CAIXA   [F9] ENCERRAR");
    BotaoSair(topo);
    auto* corpo = new QVBoxLayout(Panel2);
    auto* campos = new QFormLayout;
    QWidget* anterior = nullptr;
    // Captures `anterior` by reference, so each new field follows the previous one in tab order.
    // FICA NO CAIXA, added last, is the field where Enter shows the comparison.
    auto campo = [&](const QString& rotulo, const QString& nome) {
        auto* e = new QLineEdit(Panel2);
        e->setObjectName(nome);
        e->setMaxLength(12);
        campos->addRow(rotulo, e);
        if (anterior) {
            setTabOrder(anterior, e);
        }
        anterior = e;
        return e;
    };
    for (const auto& [tipo, rotulo] : TurnoCaixa::TiposContados()) {
        Contados[tipo] = campo(rotulo, "edtContado" + tipo);
    }
    edtFicaNoCaixa = campo("FICA NO CAIXA", "edtFicaNoCaixa");
    corpo->addLayout(campos);
    grdConferencia = new QTableWidget(0, 4, Panel2);
    grdConferencia->setObjectName("grdConferencia");
    grdConferencia->setHorizontalHeaderLabels({"", "ESPERADO", "CONTADO", "DIFERENÇA"});
    grdConferencia->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdConferencia->verticalHeader()->hide();
    grdConferencia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdConferencia->setFocusPolicy(Qt::NoFocus);
    grdConferencia->setVisible(false);
    corpo->addWidget(grdConferencia);
    resize(560, 460);
    // Precondition: TiposContados must include type "D"; at() throws std::out_of_range otherwise.
    Contados.at(QStringLiteral("D"))->setFocus();
    if (contagemAnterior) {
        // Tenders missing from the earlier count are left blank rather than zero. FICA NO CAIXA is
        // not restored, so it reads as empty when the comparison runs just after.
        for (const auto& [tipo, campo] : Contados) {
            const auto contado = contagemAnterior->find(tipo);
            campo->setText(contado == contagemAnterior->end() ? QString() : reais(contado->second));
        }
        mostraConferencia();
    }
}

void TfrmFechamentoCaixa::mostraConferencia() {
    std::map<QString, Dinheiro> contados;
    for (const auto& [tipo, campo] : Contados) {
        contados[tipo] = Dinheiro::DeTexto(campo->text());
    }
    FicaNoCaixa = Dinheiro::DeTexto(edtFicaNoCaixa->text());
    Linhas = confere_(contados);
    // The table is rebuilt from scratch on each call, so pressing Enter again replaces rows
    // instead of appending them.
    grdConferencia->setRowCount(0);
    for (const LinhaFechamento& l : Linhas) {
        const int r = grdConferencia->rowCount();
        grdConferencia->insertRow(r);
        // A line with no counted amount leaves both CONTADO and DIFERENÇA blank. Diferenca() is
        // only dereferenced when contado is set.
        const QString contado = l.contado ? reais(*l.contado) : QString();
        const QString diferenca = l.contado ? reais(*l.Diferenca()) : QString();
        const QStringList celulas{l.rotulo, reais(l.esperado), contado, diferenca};
        for (int c = 0; c < celulas.size(); ++c) {
            auto* item = new QTableWidgetItem(celulas.at(c));
            if (c > 0) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            grdConferencia->setItem(r, c, item);
        }
    }
    grdConferencia->setVisible(true);
}

bool TfrmFechamentoCaixa::FormKeyDown(QKeyEvent* tecla) {
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    // An ErroBanco from confere_ is shown and the key consumed. The window stays open with
    // Confirmado still false.
    try {
        if (tecla->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (enter && QApplication::focusWidget() == edtFicaNoCaixa) {
            mostraConferencia();
            return true;
        }
        if (tecla->key() == Qt::Key_F9) {
            mostraConferencia();  // what is confirmed is what the window shows
            if (dialogos().Pergunta("Atenção", "Encerrar o caixa?", Icone::Pergunta)) {
                Confirmado = true;
                accept();
            }
            return true;
        }
    } catch (const ErroBanco& e) {
        dialogos().Mensagem("PDV LUMIRA", e.Mensagem(), Icone::Erro);
        return true;
    }
    // Keys not handled above, including Enter outside the last field, go to the base window.
    return TfrmModelo::FormKeyDown(tecla);
}
