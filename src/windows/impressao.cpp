/*
 * Shows a text document read-only in a fixed-width font and prints it on a system printer chosen
 * from a list. The constructor fills the list with the installed printers and selects the default
 * one, and callers add the text through AdicionaLinhas. On Esc, FormKeyDown asks whether to print
 * and how many copies. It then calls ImprimirMemo once per copy, and each call is a separate print
 * job that draws the memo line by line. FormKeyDown accepts the window whatever key it receives.
 */
#include "impressao.h"

#include "registro/dialogos.h"
#include "valores/texto.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// The copy is printed in a monospaced font, so that its 48 columns line up.
QFont fonteDoDocumento() {
    QFont fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fonte.setStyleHint(QFont::Monospace);
    fonte.setPointSize(10);
    return fonte;
}

}  // namespace

TfrmImpressao::TfrmImpressao(Conexao& conexao, Dialogos& dialogos, QWidget* pai)
    : TfrmModelo(conexao, dialogos, pai) {
    setWindowTitle("IMPRESSÃO");
    auto* topo = new QHBoxLayout(Panel1);
    topo->setContentsMargins(8, 2, 8, 2);
    topo->addWidget(new QLabel("[ESC] - IMPRIMIR / SAIR", Panel1), 1);
    topo->addWidget(new QLabel("IMPRESSORAS", Panel1));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName("ComboBox1");
    topo->addWidget(ComboBox1);
    auto* corpo = new QVBoxLayout(Panel2);
    Memo1 = new QPlainTextEdit(Panel2);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFont(fonteDoDocumento());
    // Without wrapping, each document line stays one row on screen, as it will be on paper.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    corpo->addWidget(Memo1);
    resize(560, 620);

    ComboBox1->addItems(QPrinterInfo::availablePrinterNames());
    // findText gives -1 when the default printer is not in the list, and that leaves nothing
    // selected; ImprimirMemo then falls back to the default name.
    ComboBox1->setCurrentIndex(ComboBox1->findText(QPrinterInfo::defaultPrinterName()));
    Memo1->setFocus();
}

void TfrmImpressao::AdicionaLinhas(const QStringList& linhas) {
    for (const QString& linha : linhas) {
        Memo1->appendPlainText(linha);
    }
}

void TfrmImpressao::ImprimirMemo() {
    QPrinter impressora;
    const QPrinterInfo escolhida = QPrinterInfo::printerInfo(ComboBox1->currentText());
    // A name that matches no known printer gives a null QPrinterInfo, so the system default is
    // used instead.
    impressora.setPrinterName(escolhida.isNull() ? QPrinterInfo::defaultPrinterName()
                                                 : escolhida.printerName());
    QPainter pintor;
    // When the printer cannot be opened, the error is thrown to FormKeyDown, which shows it;
    // nothing is drawn.
    if (!pintor.begin(&impressora)) {
        throw std::runtime_error(QStringLiteral("Não foi possível imprimir em %1")
                                     .arg(impressora.printerName())
                                     .toStdString());
    }
    pintor.setFont(Memo1->font());
    const QFontMetrics medidas = pintor.fontMetrics();
    const int altura = medidas.lineSpacing();
    // The page height is taken in device pixels at the printer's resolution, the same units as the
    // baselines below.
    const int pagina = impressora.pageLayout().paintRectPixels(impressora.resolution()).height();
    // drawText takes y as the baseline, so the first line starts one ascent down to keep its top
    // on the page.
    int y = medidas.ascent();
    for (const QString& linha : Memo1->toPlainText().split(u'\n')) {
        // The page break is checked before each line is drawn. With an ascent of 40, a spacing of
        // 50 and a 3000-pixel page, the baselines run 40, 90, …; the line whose baseline would be
        // 3040 starts a new page at 40.
        if (y > pagina) {
            impressora.newPage();
            y = medidas.ascent();
        }
        pintor.drawText(0, y, linha);
        y += altura;
    }
    pintor.end();
}

bool TfrmImpressao::FormKeyDown(QKeyEvent* tecla) {
    if (tecla->key() == Qt::Key_Escape &&
        dialogos().Pergunta("Atenção", "Deseja imprimir?", Icone::Pergunta)) {
        const QString resposta =
            dialogos().Entrada("QUANTIDADE DE CÓPIAS", "QUANTIDADE", "1").value_or("1");
        try {
            bool ok = false;
            // toInt sets ok to false when the filtered text is empty or not an integer; the
            // message quotes the answer as typed.
            const int copias = SoNumeros(resposta).toInt(&ok);
            if (!ok) {
                throw std::runtime_error(QStringLiteral("'%1' não é um valor inteiro válido")
                                             .arg(resposta)
                                             .toStdString());
            }
            // A count of zero or less still prints one copy.
            for (int i = 0; i < std::max(copias, 1); ++i) {
                ImprimirMemo();
            }
        } catch (const std::exception& e) {
            // A printer error cannot travel through the window's event loop: it is shown here.
            dialogos().Mensagem("PDV LUMIRA", QString::fromUtf8(e.what()), Icone::Erro);
        }
    }
    accept();  // whatever the key
    return true;
}
