/*
 * Implements the Dialogos interface with modal Qt boxes parented to pai_. It turns the program's
 * icon values into Qt's icons and its carriage-return line breaks into line feeds.
 */
#include "dialogos_qt.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Icone::Nenhum, and any value the switch does not list, falls through to NoIcon.
QMessageBox::Icon iconeQt(Icone icone) {
    switch (icone) {
        case Icone::Informacao:
            return QMessageBox::Information;
        case Icone::Aviso:
            return QMessageBox::Warning;
        case Icone::Erro:
            return QMessageBox::Critical;
        case Icone::Pergunta:
            return QMessageBox::Question;
        case Icone::Nenhum:
            break;
    }
    return QMessageBox::NoIcon;
}

// The system's texts break lines with a carriage return alone; Qt breaks on line feeds.
QString paraTela(QString texto) {
    // "\r\n" is replaced first, so "A\r\nB" becomes one break ("A\nB") instead of two.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return texto.replace(u'\r', u'\n');
}

}  // namespace

void DialogosQt::Mensagem(const QString& titulo, const QString& texto, Icone icone) {
    QMessageBox caixa(iconeQt(icone), titulo, paraTela(texto), QMessageBox::Ok, pai_);
    caixa.exec();
}

bool DialogosQt::Pergunta(const QString& titulo, const QString& texto, Icone icone) {
    QMessageBox caixa(iconeQt(icone), titulo, paraTela(texto), QMessageBox::Yes | QMessageBox::No,
                      pai_);
    // Portuguese labels with & accelerators (Alt+S, Alt+N). Any answer other than Yes returns
    // false.
    caixa.button(QMessageBox::Yes)->setText("&Sim");
    caixa.button(QMessageBox::No)->setText("&Não");
    return caixa.exec() == QMessageBox::Yes;
}

std::optional<QString> DialogosQt::Entrada(const QString& titulo, const QString& rotulo,
                                           const QString& padrao) {
    QInputDialog caixa(pai_);
    caixa.setWindowTitle(titulo);
    caixa.setLabelText(rotulo);
    caixa.setTextValue(padrao);
    caixa.setOkButtonText("OK");
    caixa.setCancelButtonText("Cancelar");
    // Cancel or closing gives nullopt, which keeps it apart from an accepted empty entry.
    if (caixa.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return caixa.textValue();
}
