#pragma once

#include "registro/dialogos.h"

class QWidget;

// The dialogs as the cashier sees them: Qt message boxes and input boxes.
class DialogosQt : public Dialogos {
public:
    explicit DialogosQt(QWidget* pai = nullptr) : pai_(pai) {}
    void DefinePai(QWidget* pai) { pai_ = pai; }

    void Mensagem(const QString& titulo, const QString& texto, Icone icone) override;
    bool Pergunta(const QString& titulo, const QString& texto, Icone icone) override;
    std::optional<QString> Entrada(const QString& titulo, const QString& rotulo,
                                   const QString& padrao) override;

private:
    QWidget* pai_;
};
