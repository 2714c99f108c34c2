#pragma once

#include <QString>

// The shop's PIX key as the technician types it: a key with a typo sends the customers' money
// nowhere, or to someone else.
namespace ChavePix {

// What is wrong with `chave`, in the technician's words; empty when it is a key.
QString Problema(const QString& chave);
// A random key and an e-mail are kept in lower case, as the bank's directory keeps them.
QString Normalizada(const QString& chave);

}  // namespace ChavePix
