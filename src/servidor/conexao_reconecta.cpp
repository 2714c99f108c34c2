// A running register's connection opened again: after the server ended it, and when the server
// refuses the register's account (a password changed by the technician, TLS turned on).
#include "conexao.h"

#include "erro_banco.h"
#include "registro/credenciais_banco.h"

#include <QMutex>
#include <utility>

namespace {

// The refusal last logged, once for all of the register's connections (the background work
// opens a new one every few seconds).
QMutex registroDaRecusa;
QString recusaRegistrada;

void esqueceRecusa() {
    const QMutexLocker trava(&registroDaRecusa);
    recusaRegistrada.clear();
}

bool registraRecusa(const QString& linha) {
    const QMutexLocker trava(&registroDaRecusa);
    return std::exchange(recusaRegistrada, linha) != linha;
}

}  // namespace

void Conexao::ReconectaSePerdida() {
    if (!perdida_ && !emTransacao_ && !local_ && ligacao_.FechadaPeloServidor()) {
        // Ended while idle (the server restarted, or its idle limit passed): nothing of the
        // command has left yet, so it goes on a new connection rather than into an outage.
        qInfo("Servidor de dados %s encerrou a conexão parada: conectando de novo",
              qUtf8Printable(Server.trimmed()));
        perdida_ = true;
    }
    if (!perdida_) {
        return;
    }
    if (emTransacao_) {
        // The transaction went with the connection: none of its statements may run on a new
        // one (they would commit one by one). It ends, and is run again whole or not at all.
        throw ErroBanco(MensagemSemConexao(), 2006);
    }
    perdida_ = false;
    if (AntesDeReconectar) {
        AntesDeReconectar();
    }
    try {
        Reconecta();
    } catch (...) {
        perdida_ = true;
        throw;
    }
    if (AoReconectar) {
        AoReconectar();
    }
}

void Conexao::Reconecta() {
    try {
        Connect();
        esqueceRecusa();
        return;
    } catch (const ErroBanco& e) {
        if (!e.AcessoNegado()) {
            throw;
        }
        if (releCredenciais()) {
            try {
                Connect();
                esqueceRecusa();
                return;
            } catch (const ErroBanco& outra) {
                if (!outra.AcessoNegado()) {
                    throw;
                }
            }
        }
        throw recusaDaConta(e);
    }
}

// The settings file as it is now: its account, passwords and authority taken when they are not
// the ones this connection tries already. False when nothing changed (or it cannot be read).
bool Conexao::releCredenciais() {
    if (ArquivoCredenciais.isEmpty()) {
        return false;
    }
    CredenciaisBanco lidas;
    try {
        lidas = CredenciaisBanco::Ler(ArquivoCredenciais);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        return false;
    }
    if (!lidas.Problemas().isEmpty()) {
        return false;
    }
    QStringList senhas = OutrasSenhas;
    senhas << Password;
    if (lidas.Usuario == Username && lidas.CA == CA && senhas.contains(lidas.SenhaA) &&
        (lidas.SenhaB.isEmpty() || senhas.contains(lidas.SenhaB))) {
        return false;
    }
    qInfo("Configuração do caixa lida de novo (%s): novo acesso ao servidor de dados",
          qUtf8Printable(ArquivoCredenciais));
    Username = lidas.Usuario;
    CA = lidas.CA;
    Password = lidas.SenhaA;
    OutrasSenhas = QStringList{lidas.SenhaA, lidas.SenhaB};
    return true;
}

// The refusal in the register's words. Over a link without TLS the server says the same of an
// account that now requires TLS as of a wrong password: one login over TLS, without the shop's
// authority that this register was not given, tells them apart; it is closed at once and never
// used. A link that was already TLS was refused for its password: it is never tried without.
ErroBanco Conexao::recusaDaConta(const ErroBanco& recusa) {
    LigacaoServidor::Destino comTls = destino(metadeDoLimite());
    bool exigeTls = false;
    if (comTls.ca.isEmpty()) {
        comTls.tlsSemAutoridade = true;
        QStringList senhas{Password};
        senhas << OutrasSenhas;
        senhas.removeDuplicates();
        for (const QString& senha : std::as_const(senhas)) {
            comTls.senha = senha;
            LigacaoServidor sonda;
            if (sonda.Abre(comTls)) {
                exigeTls = true;
                break;
            }
        }
    }
    const QString mensagem = exigeTls
                                 ? QStringLiteral(
                                       "O servidor exige conexão segura (TLS) deste caixa: copie o "
                                       "pdv-lumira.conf novo do servidor.")
                                 : QStringLiteral(
                                       "O servidor recusou a senha deste caixa: copie o "
                                       "pdv-lumira.conf novo do servidor.");
    const QString linha =
        QStringLiteral("Servidor de dados %1 recusou o usuário %2 deste caixa%3: %4")
            .arg(Server.trimmed(), Username,
                 exigeTls ? QStringLiteral(" (a conta exige TLS)") : QString(), recusa.ParaLog());
    if (registraRecusa(linha)) {
        qWarning("%s", qUtf8Printable(linha));
    }
    return ErroBanco::RecusaDaConta(mensagem, recusa, exigeTls);
}
