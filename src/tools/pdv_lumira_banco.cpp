// pdv-lumira-banco: prepares a shop's database for the register, or brings an existing one up to
// date (PreparoBanco). The command never ends without a word: a failure it did not foresee names
// the step it was in and what to do.
#include "instalacao/acesso_do_servidor.h"
#include "instalacao/erro_instalacao.h"
#include "instalacao/opcoes_instalacao.h"
#include "instalacao/preparo_banco.h"
#include "instalacao/tls_dos_nos.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <iostream>

namespace {

// The register's log lines are not the technician's: this command says what it did in its own
// words.
void semRegistro(QtMsgType, const QMessageLogContext&, const QString&) {}

// Finds the schema file. A PDV_SHARE_DIR set in the environment wins outright, even when the file
// is not there. Otherwise the installed share directory beside the binary is used, when it exists.
// Failing both, the source path fixed at build time is used.
QString esquema() {
    const QString pasta = qEnvironmentVariable("PDV_SHARE_DIR");
    if (!pasta.isEmpty()) {
        return pasta + QStringLiteral("/schema.sql");
    }
    const QString instalado =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/pdv-lumira/schema.sql");
    if (QFileInfo::exists(instalado)) {
        // cleanPath folds the "bin/.." step, so messages show a plain path.
        return QDir::cleanPath(instalado);
    }
    return QStringLiteral(PDV_ESQUEMA_FONTE);  // run from the build tree
}

void erro(const QString& mensagem) {
    std::cerr << kPrograma << ": " << mensagem.toStdString() << std::endl;
}

}  // namespace

// The three modes are exclusive and are tried in order: server access first, then the TLS steps,
// then the database preparation, each returning before the next. The umask goes first so that
// every file and directory the command creates has no group or other permissions.
int main(int argc, char** argv) {
    ::umask(077);
    QCoreApplication app(argc, argv);
    // Installed after the application exists and before any step runs, so no log line from library
    // code reaches the technician's terminal.
    qInstallMessageHandler(semRegistro);
    const QString config =
        qEnvironmentVariable("PDV_CONFIG_DIR", QStringLiteral("/etc/pdv-lumira"));
    OpcoesInstalacao opcoes;
    // Asking for help is a normal exit: status 0, usage on stdout. A bad option prints its
    // message, adds the usage on stderr only when the error asks for it (ComUso), and exits with
    // the error's own status.
    try {
        opcoes = LeOpcoes(app.arguments().mid(1));
    } catch (const AjudaPedida&) {
        std::cout << UsoInstalacao(config).toStdString();
        return 0;
    } catch (const ErroInstalacao& e) {
        erro(e.Mensagem());
        if (e.ComUso) {
            std::cerr << UsoInstalacao(config).toStdString();
        }
        return e.Status();
    }
    // When server access is asked for, only that is done. The lines it returns are listed and the
    // command ends without touching TLS or the schema.
    if (!opcoes.acessoDoServidor.isEmpty()) {
        try {
            for (const QString& linha : AcessoDoServidor::Traz(opcoes.acessoDoServidor, config)) {
                std::cout << "  - " << linha.toStdString() << '\n';
            }
        } catch (const ErroInstalacao& e) {
            erro(e.Mensagem());
            return e.Status();
        }
        std::cout << "PDV LUMIRA: acesso ao banco trazido do servidor. Abra o caixa desta máquina "
                     "para conferir.\n"
                  << std::flush;
        return 0;
    }
    // tlsNo takes precedence when both TLS options are given: the install branch runs only with
    // tlsNo empty.
    if (!opcoes.tlsNo.isEmpty() || !opcoes.tlsInstala.isEmpty()) {
        try {
            if (!opcoes.tlsNo.isEmpty()) {
                const QString pasta = TlsDosNos::PreparaParaNo(config, opcoes.tlsNo);
                std::cout << "PDV LUMIRA: certificado do nó em " << pasta.toStdString()
                          << ". Leve a pasta inteira a esse nó (ela tem a chave do servidor dele: "
                             "num pendrive, nunca por e-mail), rode lá pdv-lumira-banco "
                             "--tls-instala <a pasta> e apague a cópia.\n";
            } else {
                for (const QString& linha :
                     TlsDosNos::InstalaNesteNo(opcoes.tlsInstala, opcoes.reiniciar)) {
                    std::cout << "  - " << linha.toStdString() << '\n';
                }
                std::cout << "PDV LUMIRA: TLS da loja neste nó. Quando todos os nós o tiverem, "
                             "rode pdv-lumira-banco --tls de novo no nó da autoridade: as contas "
                             "do caixa passam a exigi-lo.\n";
            }
        } catch (const ErroInstalacao& e) {
            erro(e.Mensagem());
            return e.Status();
        }
        std::cout << std::flush;
        return 0;
    }
    // Built outside the try so that Passo() can still be read in the catch below to name the step
    // that failed.
    PreparoBanco preparo(opcoes, config, esquema());
    try {
        preparo.Roda();
    } catch (const ErroInstalacao& e) {
        erro(e.Mensagem());
        return e.Status();
    } catch (const std::exception& e) {
        erro(QStringLiteral("falha inesperada ao %1 (%2).")
                 .arg(preparo.Passo(), QString::fromUtf8(e.what())));
        std::cerr << "O que já foi feito fica como está. Corrija a causa (a mensagem acima, se "
                     "houver) e rode o mesmo comando de novo: ele continua de onde parou."
                  << std::endl;
        return 1;
    }
    return 0;
}
