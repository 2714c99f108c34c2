#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the technician asked of pdv-lumira-banco on its command line, checked before anything is
// read or changed. Names that go into statements as identifiers (the database, the account, the
// origin) are checked here; every other typed text reaches SQL only as a value.
struct OpcoesInstalacao {
    QString servidor, porta, banco, admin = QStringLiteral("root"),
                                    conta = QStringLiteral("pdvlumira"), origem;
    bool novaSenha = false, novaChave = false, demoProdutos = false, tls = false, reiniciar = false,
         portaDada = false, tomarContaExistente = false, operadorLibera = false, painel = false;
    QString loja, descontoMaximo = QStringLiteral("10"), operador;
    QString pixChave, pixNome, pixCidade;
    QString tlsNomes, controleCaixa, limiteDiferenca;
    QString caixa;  // this machine's register number ([Caixa] Numero)
    // A copy of the server's pdv-lumira.conf whose shop access this machine takes (nothing else
    // is done).
    QString acessoDoServidor;
    // A cluster: its nodes as the registers reach them; another node's certificate to make here
    // (--tls-no), or to put on this node's server (--tls-instala).
    QString nos, tlsNo, tlsInstala;
};

// The command's name, in its every message.
inline constexpr const char* kPrograma = "pdv-lumira-banco";

// The help text (--ajuda), naming the settings folder `config`.
QString UsoInstalacao(const QString& config);

// The options of `argumentos` (without the program's name). Throws ErroInstalacao: exit 2 with
// the usage for an unknown option, exit 1 for an option without its value; AjudaPedida for
// --ajuda.
struct AjudaPedida {};
OpcoesInstalacao LeOpcoes(const QStringList& argumentos);
