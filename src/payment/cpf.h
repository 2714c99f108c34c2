#pragma once

#include <QString>

// The published CPF check-digit rule: 11 digits, not all equal, both check digits right. The
// characters ".", "/" and "-" are ignored; anything else makes the text invalid.
bool CpfValido(const QString& texto);

// The published CNPJ rule: 14 digits, not all equal, both check digits right (each digit weighs
// 2 to 9 from the right, again from 2 after 9). Digits only.
bool CnpjValido(const QString& digitos);
