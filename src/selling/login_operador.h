#pragma once

#include "servidor/query.h"

#include <functional>

class Caixa;
class RelogioSistema;
class VerificadorLocal;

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

    // Logging in while the server does not answer: an operator who logged in online on this
    // register within `DiasSemServidor` days may log in from the local verifier, which every
    // online login keeps up to date. Wrong passwords wait as the supervisor's release does. The
    // session is then marked EntrouSemServidor, and the register starts in contingency. Null:
    // the login needs the server.
    VerificadorLocal* Verificador = nullptr;
    int DiasSemServidor = 7;
    // How the wait before an attempt is made (the window keeps drawing); tests record it.
    std::function<void(int milissegundos)> Espera;
    static constexpr const char* kSemServidorDesconhecido =
        "Sem conexão com o servidor de dados. Sem o servidor, só entra quem entrou neste caixa "
        "com o servidor nos últimos %1 dias.";
    static constexpr const char* kSemServidorErrado =
        "Senha ou login errado. Sem o servidor de dados, só entra quem entrou neste caixa com o "
        "servidor nos últimos %1 dias.";
    static constexpr const char* kRelogioAtrasado =
        "O relógio deste computador marca %1, antes de %2, quando este caixa já funcionou: acerte "
        "a data e a hora para entrar sem o servidor de dados.";

    // Sets the workstation's clock to the server's date and time, unless the server is
    // "localhost" exactly. A failed query leaves the clock alone, silently.
    static void AlteraDataHoraSistema(Caixa& caixa, RelogioSistema& relogio);

    // The wait before an attempt after `falhasSeguidas` wrong ones (a login, a supervisor's
    // release): none for the first three, then 2, 4, 8, 16 and at most 30 seconds.
    static int EsperaAntesDaTentativa(int falhasSeguidas);

    // The operator's record (cadusuario joined with cadperfil) when `senha` is the login's
    // password: stored encrypted under the shop's key (`cifrada`), or as plain text. The two
    // forms are tried in that order by every login that checks an operator's password.
    static bool ProcuraOperador(Query& q, const QString& nome, const QString& senha,
                                const QString& chaveAES, bool cifrada);

private:
    bool procura(const QString& nome, const QString& senha, bool cifrada);
    void defineNumeroDoCaixa();
    Resultado tentaSemServidor(const QString& nome, const QString& senha);
    void guardaVerificador(const QString& nome, const QString& senha);
    QDateTime horaDoServidor();
    void esqueceVerificador(const QString& nome);

    Caixa& caixa_;
    QString chaveAES_;
    Query QueryLogin;
};
