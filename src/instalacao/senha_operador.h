#pragma once

#include <QString>
#include <optional>

namespace SenhaOperador {

// What is wrong with a new password typed as `primeira` and again as `repetida`, in the
// technician's words; empty when the login window can type it: 1 to 7 characters, no capitals,
// no spaces or control characters.
QString Problema(const QString& primeira, const QString& repetida);
// A new password for `login`, typed twice (without a terminal: two lines of standard input); up
// to three tries at a terminal. Empty when none was valid (each problem said on standard error).
std::optional<QString> LeNova(const QString& login);

}  // namespace SenhaOperador
