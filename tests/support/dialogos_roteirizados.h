#pragma once

#include "impressao_qt.h"
#include "registro/dialogos.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>

// Dialogs for tests: records every box shown and answers from a script the test wrote.
class DialogosRoteirizados : public Dialogos {
public:
    struct Exibido {
        enum class Tipo { Mensagem, Pergunta, Entrada } tipo;
        QString titulo;
        QString texto;
        Icone icone = Icone::Nenhum;
    };

    void Mensagem(const QString& titulo, const QString& texto, Icone icone) override;
    bool Pergunta(const QString& titulo, const QString& texto, Icone icone) override;
    std::optional<QString> Entrada(const QString& titulo, const QString& rotulo,
                                   const QString& padrao) override;

    // Answers given in order; a question without a scripted answer fails the test.
    void RespondeSim() { respostas_.push_back(true); }
    void RespondeNao() { respostas_.push_back(false); }
    void RespondeEntrada(std::optional<QString> texto) { entradas_.push_back(std::move(texto)); }

    // Called as each box is shown (a test checks, for instance, that no transaction is open).
    std::function<void(const Exibido&)> AoExibir;

    const QList<Exibido>& Exibidos() const { return exibidos_; }
    // Texts of the message boxes only, in order.
    QStringList Mensagens() const;
    void Limpa() { exibidos_.clear(); }

private:
    void exibe(Exibido exibido);
    QList<Exibido> exibidos_;
    std::deque<bool> respostas_;
    std::deque<std::optional<QString>> entradas_;
};
