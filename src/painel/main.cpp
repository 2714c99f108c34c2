// pdv-lumira-painel: the owner's dashboard of the shop, served from the database server.
#include "acesso_painel.h"
#include "configuracao_painel.h"
#include "painel_web.h"
#include "registro/arquivos_conexao.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor_painel.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <cstdio>

namespace {

// Reports the reason on stderr and gives the exit status 1 that main returns.
int falha(const QString& texto) {
    std::fprintf(stderr, "pdv-lumira-painel: %s\n", qUtf8Printable(texto));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pdv-lumira-painel"));
    // Any failure reading the settings stops the program before a connection is tried.
    const QString pasta = ArquivosConexao::PastaReservaPadrao();
    ConfiguracaoPainel config;
    try {
        config = ConfiguracaoPainel::Le(pasta);
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()));
    }
    // A warning does not stop the start: the dashboard still serves, on 127.0.0.1.
    if (!config.aviso.isEmpty()) {
        std::fprintf(stderr, "pdv-lumira-painel: %s\n", qUtf8Printable(config.aviso));
    }

    Conexao conexao;
    config.Configura(conexao);
    try {
        // Connecting before listening makes a missing database a start-up failure rather than an
        // error on every page.
        conexao.Connect();
    } catch (const ErroBanco& e) {
        return falha(QStringLiteral("sem o banco de dados %1 em %2 (conta %3): %4")
                         .arg(conexao.Database, conexao.Server, conexao.Username, e.Mensagem()));
    }
    AcessoPainel acesso(conexao, config.credenciais.ChaveAES);
    PainelWeb web(conexao, acesso, config.tls);
    ServidorPainel servidor(web);
    // The certificate is loaded before listen, so a shop with TLS never serves without it, even
    // briefly.
    if (config.tls && !servidor.LigaTls(config.certificado, config.chavePrivada)) {
        return falha(QStringLiteral("o certificado %1 ou a sua chave não pôde ser lido.")
                         .arg(config.certificado));
    }
    if (servidor.listen(config.endereco, config.porta) == 0) {
        return falha(QStringLiteral("a porta %1 de %2 não pôde ser aberta (já em uso?).")
                         .arg(config.porta)
                         .arg(config.endereco.toString()));
    }
    std::printf("Painel da loja em %s%s\n",
                qUtf8Printable(config.Endereco(QHostInfo::localHostName())),
                config.tls ? "" : " (sem o TLS da loja: só neste computador)");
    // Flushed at once so the address shows up even when stdout is a pipe or the journal.
    std::fflush(stdout);
    return app.exec();
}
