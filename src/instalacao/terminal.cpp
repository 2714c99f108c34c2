/*
 * Wraps standard input and standard error for the installer's questions. Linha reads one line and
 * shows a prompt only at a terminal; Senha and Pergunta are built on it.
 */
#include "terminal.h"

#include <termios.h>
#include <unistd.h>
#include <cstdio>
#include <iostream>
#include <string>

namespace Terminal {

bool EhTerminal() {
    return ::isatty(STDIN_FILENO) != 0;
}

QString Linha(const QString& prompt) {
    if (!prompt.isEmpty() && EhTerminal()) {
        std::cerr << prompt.toStdString() << std::flush;
    }
    std::string linha;
    // End of input or a read error gives an empty string, the same as a blank line.
    if (!std::getline(std::cin, linha)) {
        return {};
    }
    return QString::fromStdString(linha);
}

QString Senha(const QString& prompt) {
    termios antes{};
    // Echo is turned off only when the current settings could be read, so that they can be
    // restored exactly afterwards.
    const bool terminal = EhTerminal() && ::tcgetattr(STDIN_FILENO, &antes) == 0;
    if (terminal) {
        termios sem = antes;
        sem.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &sem);
    }
    const QString lida = Linha(prompt);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
        // The Enter key was not echoed, so a newline is written to move later output off the
        // prompt line.
        std::cerr << std::endl;
    }
    return lida;
}

QString Pergunta(const QString& pergunta, const QString& padrao) {
    if (!EhTerminal()) {
        return padrao;
    }
    const QString resposta =
        Linha(pergunta + QStringLiteral(" [") + padrao + QStringLiteral("]: "));
    return resposta.isEmpty() ? padrao : resposta;
}

void Erro(const QString& texto) {
    std::cerr << texto.toStdString() << std::endl;
}

}  // namespace Terminal
