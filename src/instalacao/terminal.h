#pragma once

#include <QString>

// pdv-lumira-banco's questions: at a terminal they are asked (a password without echo); without
// one, answers are lines of standard input, or the defaults.
namespace Terminal {

bool EhTerminal();
// A line of standard input (a prompt, at a terminal, on standard error); empty at its end.
QString Linha(const QString& prompt = {});
// A line typed without echo at a terminal (a line of standard input without one).
QString Senha(const QString& prompt);
// "pergunta [padrao]: ", at a terminal; the answer, or `padrao` when empty or without one.
QString Pergunta(const QString& pergunta, const QString& padrao);
// A line on standard error.
void Erro(const QString& texto);

}  // namespace Terminal
