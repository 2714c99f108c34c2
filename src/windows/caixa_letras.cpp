/*
 * Installs a case-converting validator owned by the field it checks.
 */
#include "caixa_letras.h"

#include <QLineEdit>

void CaixaLetras::Aplica(QLineEdit* campo, Modo modo) {
    campo->setValidator(new CaixaLetras(modo, campo));
}
