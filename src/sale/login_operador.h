#pragma once

#include "data/query.h"

class Caixa;
class RelogioSistema;

// The operator login: the name and password checked against cadusuario and cadperfil, the
// session filled, the parameter query pointed at the operator's branch.
class LoginOperador {
public:
    enum class Resultado { Aceito, Recusado, Bloqueado };

    LoginOperador(Caixa& caixa, QString chaveAES);

    // One attempt with the texts of the two fields. Recusado: "Senha ou login errado." was shown
    // (or the database error); Bloqueado: the refusal for status "N" was shown and the program
    // must end.
    Resultado Tentar(const QString& nome, const QString& senha);

    // Sets the workstation's clock to the server's date and time, unless the server is
    // "localhost" exactly. A failed query leaves the clock alone, silently.
    static void AlteraDataHoraSistema(Caixa& caixa, RelogioSistema& relogio);

private:
    bool procura(const QString& nome, const QString& senha, bool cifrada);

    Caixa& caixa_;
    QString chaveAES_;
    Query QueryLogin;
};
