#pragma once

#include <QString>

// The logged-in operator: filled once by the login, read-only afterwards.
struct SessaoOperador {
    QString NomeLogin;   // the login name as typed (upper case)
    QString CodUsuario;  // cadusuario.codusur
    QString CodCaixa;    // the digits of cadusuario.codcaixa
    QString CodFilial;   // the branch: always "1"
};
