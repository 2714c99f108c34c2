/*
 * Scripted dialogs: exibe records each box before passing it to AoExibir, and questions and input
 * boxes take their answers, in order, from the front of the queues the test filled.
 */
#include "dialogos_roteirizados.h"

#include <gtest/gtest.h>

void DialogosRoteirizados::Mensagem(const QString& titulo, const QString& texto, Icone icone) {
    exibe({Exibido::Tipo::Mensagem, titulo, texto, icone});
}

void DialogosRoteirizados::exibe(Exibido exibido) {
    exibidos_.append(exibido);
    if (AoExibir) {
        AoExibir(exibido);
    }
}

bool DialogosRoteirizados::Pergunta(const QString& titulo, const QString& texto, Icone icone) {
    exibe({Exibido::Tipo::Pergunta, titulo, texto, icone});
    // A missing answer adds a non-fatal failure, and false lets the code under test go on.
    if (respostas_.empty()) {
        ADD_FAILURE() << "unexpected question: " << texto.toStdString();
        return false;
    }
    const bool resposta = respostas_.front();
    respostas_.pop_front();
    return resposta;
}

std::optional<QString> DialogosRoteirizados::Entrada(const QString& titulo, const QString& rotulo,
                                                     const QString&) {
    // The label is recorded as the text, and the default value is ignored.
    exibe({Exibido::Tipo::Entrada, titulo, rotulo, Icone::Nenhum});
    if (entradas_.empty()) {
        ADD_FAILURE() << "unexpected input box: " << rotulo.toStdString();
        return std::nullopt;
    }
    auto resposta = entradas_.front();
    entradas_.pop_front();
    return resposta;
}

QStringList DialogosRoteirizados::Mensagens() const {
    QStringList textos;
    for (const auto& e : exibidos_) {
        if (e.tipo == Exibido::Tipo::Mensagem) {
            textos << e.texto;
        }
    }
    return textos;
}
