#pragma once

#include <QString>
#include <functional>

// A statement with each placeholder ":nome" replaced by `literal(nome)`: the value as the
// database driver writes it (texts quoted and escaped by the client library's own routine).
// Placeholders inside quoted texts and names ('...', "...", `...`) and inside comments ("# ...",
// "-- ...", "/* ... */") are left alone, a quote inside a comment opens no text, and what
// `literal` returns is never read again, so a value that looks like a placeholder stays a value.
QString EscreveValores(const QString& sql, const std::function<QString(const QString&)>& literal);
