#include "servidor_da_loja.h"

#include "data/conexao.h"
#include "data/erro_banco.h"

void ServidorDaLoja::Configura(Conexao& conexao, const QString& conta, const QString& senha,
                               const QString& banco) const {
    conexao.Server = PeloSocket() ? QStringLiteral("localhost") : nome;
    conexao.Socket = PeloSocket() ? socket : QString();
    conexao.Port = porta;
    conexao.Username = conta;
    conexao.Password = senha;
    conexao.Database = banco;
    conexao.CA = PeloSocket() ? QString() : ca;
    conexao.TempoLimiteConexaoSegundos = 10;
}

QString ServidorDaLoja::ExplicaFalha(const ErroBanco& erro, const QString& conta) const {
    QString explicacao;
    if (erro.SemConexao()) {
        explicacao =
            QStringLiteral(
                "o servidor de dados %1 não responde. Verifique se o MariaDB está instalado e "
                "rodando (systemctl status mariadb) e, para um servidor em outra máquina, o "
                "endereço em sys.txt, a porta %2 e o bind-address do servidor.")
                .arg(nome)
                .arg(porta);
    } else if (erro.AcessoNegado()) {
        explicacao = QStringLiteral(
                         "o servidor %1 recusou a conta administrativa \"%2\". Rode com sudo num "
                         "servidor local, ou informe --admin e a senha de uma conta que possa "
                         "criar bancos e contas.")
                         .arg(nome, conta);
    } else {
        explicacao = QStringLiteral("o servidor %1 recusou o comando.").arg(nome);
    }
    QString resposta = erro.Mensagem();
    if (!erro.Original().isEmpty() && !resposta.contains(erro.Original())) {
        resposta += QStringLiteral(" (") + erro.Original() + u')';
    }
    return explicacao + QStringLiteral("\nResposta do servidor: ") + resposta;
}
