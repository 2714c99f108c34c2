#pragma once

#include <QString>
#include <optional>

// Every message box, Yes/No question and input box of the register goes through this interface:
// the windows use the Qt form, the tests a scripted one that records what was shown.
enum class Icone { Nenhum, Informacao, Aviso, Erro, Pergunta };

class Dialogos {
public:
    virtual ~Dialogos() = default;
    // A message with an OK button. Texts keep their own line breaks (a carriage return included).
    virtual void Mensagem(const QString& titulo, const QString& texto, Icone icone) = 0;
    // A question with Yes and No buttons; true for Yes.
    virtual bool Pergunta(const QString& titulo, const QString& texto, Icone icone) = 0;
    // An input box; nothing when it is cancelled.
    virtual std::optional<QString> Entrada(const QString& titulo, const QString& rotulo,
                                           const QString& padrao) = 0;
};
