/*
 * Turns the register's configuration folder into the dashboard's settings and database connection.
 * Le reads the connection files and the [Painel] account, preferring the copies systemd places in
 * CREDENTIALS_DIRECTORY. It decides TLS by whether the shop's certificate exists, and fails with a
 * readable reason instead of serving in a weaker mode. Configura then fills a Conexao from the
 * result, and Endereco gives the address to print.
 */
#include "configuracao_painel.h"

#include "registro/arquivos_conexao.h"
#include "servidor/conexao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace {

// An empty name is refused before opening. Opening for reading is the test, so a file that exists
// but that this account cannot read counts as unreadable.
bool legivel(const QString& arquivo) {
    QFile f(arquivo);
    return !arquivo.isEmpty() && f.open(QIODevice::ReadOnly);
}

}  // namespace

ConfiguracaoPainel ConfiguracaoPainel::Le(const QString& pasta) {
    ConfiguracaoPainel c;
    const ArquivosConexao arquivos(pasta, pasta);
    c.arquivoServidor = arquivos.ArquivoServidor();
    c.arquivoBanco = arquivos.ArquivoBanco();
    if (c.arquivoServidor.isEmpty() || c.arquivoBanco.isEmpty()) {
        throw std::runtime_error(QStringLiteral("Faltam sys.txt e banco.txt em %1: rode "
                                                "pdv-lumira-banco neste servidor.")
                                     .arg(pasta)
                                     .toStdString());
    }
    // As a service, under an account of its own, systemd hands over what it may read of
    // pdv-lumira.conf (painel.conf) and the server's certificate and key in the credentials
    // folder; run by hand, it reads the register's files.
    const QString credenciaisServico = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    // When the variable is unset this builds the bare path /painel.conf; the isEmpty check below
    // keeps it from being used.
    const QString confDoServico = credenciaisServico + QStringLiteral("/painel.conf");
    const QString conf = !credenciaisServico.isEmpty() && QFileInfo::exists(confDoServico)
                             ? confDoServico
                             : arquivos.ArquivoCredenciais();
    c.credenciais = CredenciaisBanco::Ler(conf);
    if (c.credenciais.Painel.Usuario.isEmpty() || c.credenciais.Painel.Senha.isEmpty()) {
        throw std::runtime_error(
            QStringLiteral("A conta do painel (Usuario e Senha em [Painel] de %1) não está "
                           "configurada: rode pdv-lumira-banco --painel neste servidor.")
                .arg(conf.isEmpty() ? pasta + "/pdv-lumira.conf" : conf)
                .toStdString());
    }
    const auto doServico = [&](const QString& nome) {
        const QString entregue = credenciaisServico + u'/' + nome;
        return !credenciaisServico.isEmpty() && QFileInfo::exists(entregue)
                   ? entregue
                   : pasta + QStringLiteral("/tls/") + nome;
    };
    // The shop has TLS when --tls made the server's certificate, whoever may read it.
    c.tls = QFileInfo::exists(pasta + QStringLiteral("/tls/servidor.pem"));
    c.certificado = doServico(QStringLiteral("servidor.pem"));
    c.chavePrivada = doServico(QStringLiteral("servidor.key"));
    // With TLS present but the key unreadable, the program stops rather than falling back to plain
    // HTTP, which would carry passwords in the clear.
    if (c.tls && !legivel(c.chavePrivada)) {
        throw std::runtime_error(
            QStringLiteral("A chave do certificado do servidor (%1) não pode ser lida: o painel "
                           "não abre sem TLS num servidor que tem o TLS da loja.")
                .arg(c.chavePrivada)
                .toStdString());
    }
    const auto& p = c.credenciais.Painel;
    // A Porta of 0 or less means the default: 8443 with TLS, 8080 without.
    c.porta = static_cast<quint16>(p.Porta > 0 ? p.Porta : (c.tls ? 8443 : 8080));
    if (c.tls) {
        c.endereco =
            p.Endereco.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(p.Endereco);
        // A QHostAddress built from text that is not an IP address is null, so a host name here is
        // refused.
        if (c.endereco.isNull()) {
            throw std::runtime_error(QStringLiteral("Endereco=%1 em [Painel] não é um endereço IP.")
                                         .arg(p.Endereco)
                                         .toStdString());
        }
    } else {
        c.endereco = QHostAddress(QHostAddress::LocalHost);
        if (!p.Endereco.isEmpty() && QHostAddress(p.Endereco) != c.endereco) {
            c.aviso = QStringLiteral(
                          "Sem o TLS da loja (pdv-lumira-banco --tls), o painel só atende neste "
                          "computador (127.0.0.1), e não em %1.")
                          .arg(p.Endereco);
        }
    }
    return c;
}

void ConfiguracaoPainel::Configura(Conexao& conexao) const {
    conexao.Servidores = ArquivosConexao::Servidores(arquivoServidor);
    conexao.Server = conexao.Servidores.first();
    conexao.Database = ArquivosConexao::PrimeiraLinha(arquivoBanco);
    conexao.Port = credenciais.Porta;
    conexao.Socket = credenciais.Socket;
    conexao.CA = credenciais.CA;
    conexao.Username = credenciais.Painel.Usuario;
    // The dashboard's own account from [Painel] is used here, not the register's.
    conexao.Password = credenciais.Painel.Senha;
    // A month of a big shop's products takes longer than any statement of the till.
    conexao.TempoLimiteConexaoSegundos = std::max(credenciais.TempoLimite, 30);
}

QString ConfiguracaoPainel::Endereco(const QString& nome) const {
    return QStringLiteral("%1://%2:%3/")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"),
             tls ? nome : QStringLiteral("127.0.0.1"))
        .arg(porta);
}
