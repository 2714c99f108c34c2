/*
 * Checks and reads a new operator password. LeNova asks for it twice through Terminal and passes
 * both entries to Problema, which returns the first rule broken, or an empty string when the
 * password passes. LeNova returns the first pair that passes.
 */
#include "senha_operador.h"

#include "opcoes_instalacao.h"
#include "terminal.h"

namespace SenhaOperador {

QString Problema(const QString& primeira, const QString& repetida) {
    // Length is counted in QChar units, so a character outside the Basic Multilingual Plane counts
    // as two; length is checked first, so an empty or too-long entry is reported before any rule
    // on its content.
    if (primeira.isEmpty() || primeira.size() > 7) {
        return QStringLiteral(
            "a senha deve ter de 1 a 7 caracteres (a janela de login aceita no "
            "máximo 7).");
    }
    bool maiuscula = false;
    bool impropria = false;
    for (const QChar c : primeira) {
        // Only ASCII A to Z count as capitals, so an accented capital passes this check; both
        // flags scan the whole string.
        maiuscula = maiuscula || (c >= u'A' && c <= u'Z');
        impropria = impropria || !c.isPrint() || c.isSpace();
    }
    if (maiuscula) {
        return QStringLiteral(
            "a senha não pode ter letras maiúsculas (a janela de login converte "
            "tudo o que se digita em minúsculas).");
    }
    if (impropria) {
        return QStringLiteral("a senha não pode ter espaços nem caracteres de controle.");
    }
    // The mismatch is checked last, so a bad first entry is reported by its own rule even when the
    // two entries also differ.
    if (primeira != repetida) {
        return QStringLiteral("as duas senhas digitadas são diferentes.");
    }
    return {};
}

std::optional<QString> LeNova(const QString& login) {
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        const QString primeira = Terminal::Senha(
            QStringLiteral("Senha de %1 (até 7 caracteres, letras minúsculas): ").arg(login));
        const QString repetida = Terminal::Senha(QStringLiteral("Repita a senha: "));
        const QString problema = Problema(primeira, repetida);
        if (problema.isEmpty()) {
            return primeira;
        }
        Terminal::Erro(QLatin1String(kPrograma) + QStringLiteral(": ") + problema);
        // Without a terminal, one bad pair ends the loop: the answers are lines of standard input,
        // and the technician cannot be asked again.
        if (!Terminal::EhTerminal()) {
            break;
        }
    }
    return std::nullopt;
}

}  // namespace SenhaOperador
