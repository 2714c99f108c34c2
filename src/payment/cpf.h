#pragma once

#include <QString>

// The published CPF check-digit rule: 11 digits, not all equal, both check digits right. The
// characters ".", "/" and "-" are ignored; anything else makes the text invalid.
bool CpfValido(const QString& texto);
