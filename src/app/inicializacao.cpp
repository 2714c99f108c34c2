#include "inicializacao.h"

#include "registro/dialogos.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"

namespace {

// Why the connection failed, in the technician's words: the server's error numbers for an
// unreachable server, a refused login and a missing database.
QString CausaDaFalha(const ErroBanco& erro, const Conexao& conexao) {
    switch (erro.Codigo()) {
        case 2002:  // the local socket (the client library says it of a TCP port too)
        case 2003:  // the TCP port
        case 2005:  // unknown host name
            if (conexao.Server == QLatin1String("localhost")) {  // the socket: no port involved
                return QStringLiteral(
                           "O servidor de dados %1 não responde pelo socket local%2: verifique "
                           "se ele está instalado e ligado (systemctl status mariadb).")
                    .arg(conexao.Server, conexao.Socket.isEmpty()
                                             ? QString()
                                             : QStringLiteral(" (%1)").arg(conexao.Socket));
            }
            [[fallthrough]];
        case 2013:
            return QStringLiteral(
                       "O servidor de dados %1 (porta %2) não responde: verifique se ele "
                       "está ligado, o nome em sys.txt e a rede.")
                .arg(conexao.Server)
                .arg(conexao.Port);
        case 2026:  // TLS: the message names the server and the shop's authority
            return erro.Mensagem();
        case 1045:
        case 1698:
            return QStringLiteral(
                       "O servidor %1 recusou o usuário %2 com as senhas de pdv-lumira.conf "
                       "(SenhaA e SenhaB).")
                .arg(conexao.Server, conexao.Username);
        case 1044:
            return QStringLiteral("O usuário %1 não tem acesso ao banco %2 no servidor %3.")
                .arg(conexao.Username, conexao.Database, conexao.Server);
        case 1049:
            return QStringLiteral(
                       "O banco %1 não existe no servidor %2: confira banco.txt (o banco de "
                       "uma loja nova é criado com pdv-lumira-banco).")
                .arg(conexao.Database, conexao.Server);
        default:
            return QStringLiteral("Resposta do servidor %1: %2")
                .arg(conexao.Server, erro.Mensagem());
    }
}

}  // namespace

Inicializacao::Inicializacao(Conexao& conexao, Dialogos& dialogos, ArquivosConexao arquivos,
                             CredenciaisBanco credenciais)
    : conexao_(conexao),
      dialogos_(dialogos),
      arquivos_(std::move(arquivos)),
      credenciais_(std::move(credenciais)) {
    conexao_.Server = QStringLiteral("localhost");
    conexao_.Database = QStringLiteral("beleza");
    conexao_.Port = credenciais_.Porta;
    conexao_.Username = credenciais_.Usuario;
    conexao_.Socket = credenciais_.Socket;
    conexao_.CA = credenciais_.CA;
    conexao_.ArquivoCredenciais = arquivos_.ArquivoCredenciais();
    conexao_.TempoLimiteConexaoSegundos = credenciais_.TempoLimite;
    conexao_.BeforeConnect = [this] { ConexaoBeforeConnect(); };
    conexao_.AfterConnect = [this] { ConexaoAfterConnect(); };
}

bool Inicializacao::Conectar(bool podeSeguirSemServidor) {
    semServidor_ = false;
    const QString arquivoServidor = arquivos_.ArquivoServidor();
    if (arquivoServidor.isEmpty()) {
        dialogos_.Mensagem(QStringLiteral("Atenção!"),
                           QStringLiteral("Está faltando o arquivo de configuração do sistema "
                                          "procure o responsável pelo sistema."),
                           Icone::Erro);
        return false;
    }
    try {
        const QStringList servidores = ArquivosConexao::Servidores(arquivoServidor);
        conexao_.Disconnect();
        conexao_.Server = servidores.first();
        conexao_.Servidores = servidores;
        const QString arquivoBanco = arquivos_.ArquivoBanco();
        if (!arquivoBanco.isEmpty()) {
            conexao_.Database = ArquivosConexao::PrimeiraLinha(arquivoBanco);
        }
    } catch (const std::exception& e) {
        dialogos_.Mensagem(QStringLiteral("Atenção!"), QString::fromStdString(e.what()),
                           Icone::Erro);
        return false;
    }

    ErroBanco ultimo(QString{});    // the cause shown
    conexao_.OutrasSenhas.clear();  // the start-up tries them in its own order
    // Every later connection (after an outage, the delivery's, the refresh's) tries both.
    const QStringList senhas{credenciais_.SenhaA, credenciais_.SenhaB};
    for (const QString& senha : {credenciais_.SenhaA, credenciais_.SenhaA, credenciais_.SenhaB}) {
        conexao_.Password = senha;
        try {
            conexao_.Connect();
            conexao_.OutrasSenhas = senhas;
            return true;
        } catch (const ErroBanco& e) {
            // A refusal other than of the password (a missing database, say) is the cause even
            // when the other password is then refused as well.
            if (ultimo.Mensagem().isEmpty() || ultimo.AcessoNegado()) {
                ultimo = e;
            }
            conexao_.Disconnect();  // try the next password
        } catch (const std::exception& e) {
            ultimo = ErroBanco(QString::fromUtf8(e.what()));
            conexao_.Disconnect();
        }
    }
    conexao_.Password.clear();
    qWarning("Conexão com o banco %s em %s recusada: %s", qUtf8Printable(conexao_.Database),
             qUtf8Printable(conexao_.Server), qUtf8Printable(ultimo.ParaLog()));
    if (podeSeguirSemServidor && ultimo.SemConexao()) {
        // The register opens: the login may be checked locally, and the first command after
        // the server is back connects again (the first password first, the usual one).
        semServidor_ = true;
        conexao_.Password = credenciais_.SenhaA;
        conexao_.OutrasSenhas = senhas;
        conexao_.RegistraErro(2006);
        dialogos_.Mensagem(QStringLiteral("Atenção"),
                           CausaDaFalha(ultimo, conexao_) +
                               QStringLiteral("\r\rQuem entrou neste caixa com o servidor nos "
                                              "últimos dias pode entrar e vender em contingência."),
                           Icone::Aviso);
        return true;
    }
    dialogos_.Mensagem(QStringLiteral("Atenção"),
                       QStringLiteral("Não foi possível conectar ao banco de dados.\r\r") +
                           CausaDaFalha(ultimo, conexao_),
                       Icone::Aviso);
    return false;
}

void Inicializacao::ConexaoBeforeConnect() {
    const QString arquivoServidor = arquivos_.ArquivoServidor();
    if (arquivoServidor.isEmpty()) {
        return;
    }
    // The node in use stays first while it is one of the file's servers.
    conexao_.Servidores = ArquivosConexao::Servidores(arquivoServidor);
    if (!conexao_.Servidores.contains(conexao_.Server)) {
        conexao_.Server = conexao_.Servidores.first();
    }
    const QString arquivoBanco = arquivos_.ArquivoBanco();
    if (!arquivoBanco.isEmpty()) {
        conexao_.Database = ArquivosConexao::PrimeiraLinha(arquivoBanco);
    }
}

void Inicializacao::ConexaoAfterConnect() {
    // A change that fails ends the upgrade; the connection stays open so that the register can
    // still work, and the error's own text tells the technician what the server refused.
    try {
        AtualizaEsquema(conexao_);
    } catch (const ErroBanco& e) {
        dialogos_.Mensagem(QStringLiteral("Atenção"), e.Mensagem(), Icone::Aviso);
    }
    CriaIndices(conexao_);
}
