/*
 * Turns where the shop's server is into connection settings, and turns the server's failures into
 * messages for the technician. Configura chooses socket or host and port through PeloSocket, and
 * passes the authority on only for network connections. ExplicaFalha picks an explanation by the
 * kind of error, then adds the server's answer through Resposta.
 */
#include "servidor_da_loja.h"

#include "servidor/conexao.h"
#include "servidor/erro_banco.h"

#include <unistd.h>

void ServidorDaLoja::Configura(Conexao& conexao, const QString& conta, const QString& senha,
                               const QString& banco) const {
    // On the socket route the server is always "localhost" and no CA is set; otherwise nome and ca
    // pass through unchanged and the socket stays empty.
    conexao.Server = PeloSocket() ? QStringLiteral("localhost") : nome;
    conexao.Socket = PeloSocket() ? socket : QString();
    conexao.Port = porta;
    conexao.Username = conta;
    conexao.Password = senha;
    conexao.Database = banco;
    conexao.CA = PeloSocket() ? QString() : ca;
    conexao.ConfereNomeDoServidor = confereNome;
    // Every connection gets the same ten-second limit, whichever route it takes.
    conexao.TempoLimiteConexaoSegundos = 10;
}

QString ServidorDaLoja::ExplicaFalha(const ErroBanco& erro, const QString& conta) const {
    constexpr int kTlsRecusado = 2026;  // the client library's: TLS not offered, or not verified
    QString explicacao;
    QString resposta = erro.Mensagem();
    // The TLS refusal is tested before SemConexao, so it gets its own message and not the one
    // about a server that does not respond.
    if (erro.Codigo() == kTlsRecusado) {
        explicacao = QStringLiteral(
                         "a ligação segura (TLS) com o servidor de dados %1 foi "
                         "recusada por esta máquina, que a exige com a autoridade da "
                         "loja (%2): nada foi enviado a ele. Confira o TLS do servidor "
                         "(pdv-lumira-banco --tls, na máquina dele) e o que está entre "
                         "as duas máquinas.")
                         .arg(nome, ca);
    } else if (erro.SemConexao()) {
        explicacao =
            QStringLiteral(
                "o servidor de dados %1 não responde. Verifique se o MariaDB está instalado e "
                "rodando (systemctl status mariadb) e, para um servidor em outra máquina, o "
                "endereço em sys.txt, a porta %2 e o bind-address do servidor.")
                .arg(nome)
                .arg(porta);
    } else if (erro.AcessoNegado()) {
        // Root enters without a password only through the socket of a server of this machine.
        explicacao =
            (::geteuid() == 0
                 ? QStringLiteral("o servidor %1 recusou a conta administrativa \"%2\". Informe "
                                  "--admin e a senha (PDV_ADMIN_SENHA, ou a pergunta) de uma "
                                  "conta que possa criar bancos e contas: sem senha, o root só "
                                  "entra pelo socket de um servidor desta máquina.")
                 : QStringLiteral("o servidor %1 recusou a conta administrativa \"%2\". Rode "
                                  "com sudo num servidor local, ou informe --admin e a senha de "
                                  "uma conta que possa criar bancos e contas."))
                .arg(nome, conta);
        // The server's own words: the register's would speak of its own account.
        resposta = erro.Original().isEmpty() ? resposta : erro.Original();
    } else {
        explicacao = QStringLiteral("o servidor %1 recusou o comando.").arg(nome);
    }
    // The server's original text is added in parentheses only when resposta does not already
    // contain it, for example after the access-denied branch has replaced resposta with that text.
    if (!erro.Original().isEmpty() && !resposta.contains(erro.Original())) {
        resposta += QStringLiteral(" (") + erro.Original() + u')';
    }
    return explicacao + QStringLiteral("\nResposta do servidor: ") + Resposta(erro, resposta);
}

QString ServidorDaLoja::Resposta(const ErroBanco& erro, const QString& resposta) {
    // An outage or a busy row reworded by the connection speaks to the cashier (her sale is
    // kept): the technician is told what the error number means.
    const QString numero = ErroBanco::EmPalavrasDoCaixa(erro.Codigo());
    // When the error carries no original server text and its number has cashier wording different
    // from the message, that wording is returned with the number, as "wording (erro N)".
    if (erro.Original().isEmpty() && !numero.isEmpty() && erro.Mensagem() != numero) {
        return QStringLiteral("%1 (erro %2)").arg(numero).arg(erro.Codigo());
    }
    // Otherwise resposta is returned, or the error's message when resposta is empty.
    return resposta.isEmpty() ? erro.Mensagem() : resposta;
}
