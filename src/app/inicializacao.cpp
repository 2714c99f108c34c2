#include "inicializacao.h"

#include "data/atualizacao_esquema.h"
#include "data/conexao.h"
#include "data/dialogos.h"
#include "data/erro_banco.h"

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
    conexao_.BeforeConnect = [this] { ConexaoBeforeConnect(); };
    conexao_.AfterConnect = [this] { ConexaoAfterConnect(); };
}

bool Inicializacao::Conectar() {
    const QString arquivoServidor = arquivos_.ArquivoServidor();
    if (arquivoServidor.isEmpty()) {
        dialogos_.Mensagem(QStringLiteral("Atenção!"),
                           QStringLiteral("Está faltando o arquivo de configuração do sistema "
                                          "procure o responsável pelo sistema."),
                           Icone::Erro);
        return false;
    }
    try {
        const QString servidor = ArquivosConexao::PrimeiraLinha(arquivoServidor);
        conexao_.Disconnect();
        conexao_.Server = servidor;
        const QString arquivoBanco = arquivos_.ArquivoBanco();
        if (!arquivoBanco.isEmpty()) {
            conexao_.Database = ArquivosConexao::PrimeiraLinha(arquivoBanco);
        }
    } catch (const std::exception& e) {
        dialogos_.Mensagem(QStringLiteral("Atenção!"), QString::fromStdString(e.what()),
                           Icone::Erro);
        return false;
    }

    for (const QString& senha : {credenciais_.SenhaA, credenciais_.SenhaA, credenciais_.SenhaB}) {
        conexao_.Password = senha;
        try {
            conexao_.Connect();
            return true;
        } catch (const std::exception&) {
            conexao_.Disconnect();  // try the next password
        }
    }
    conexao_.Password.clear();
    dialogos_.Mensagem(QStringLiteral("Atenção"),
                       QStringLiteral("Não foi possível conectar ao banco de dados."),
                       Icone::Aviso);
    return false;
}

void Inicializacao::ConexaoBeforeConnect() {
    const QString arquivoServidor = arquivos_.ArquivoServidor();
    if (arquivoServidor.isEmpty()) {
        return;
    }
    conexao_.Server = ArquivosConexao::PrimeiraLinha(arquivoServidor);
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
    CriaIndiceDeBusca(conexao_);
}
