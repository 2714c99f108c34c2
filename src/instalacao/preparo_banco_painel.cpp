// --painel: the owner's dashboard on the database server's machine.
#include "arquivos_da_loja.h"
#include "erro_instalacao.h"
#include "preparo_banco.h"
#include "registro/credenciais_banco.h"
#include "servidor/conexao.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSslCertificate>

namespace {

// The dashboard account always has this name, and its host is always 'localhost'.
constexpr const char* kContaPainel = "pdvpainel";

QString senhaNova() {
    // The alphabet leaves out l, I, O, 0 and 1, and has 57 characters. The -1 in the draw below
    // drops the array's terminating NUL.
    static const char kLetras[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString senha;
    // Draws 24 characters from the system's random generator.
    for (int i = 0; i < 24; ++i) {
        senha += QChar::fromLatin1(
            kLetras[QRandomGenerator::system()->bounded(int(sizeof kLetras) - 1)]);
    }
    return senha;
}

}  // namespace

// The dashboard's account reads the shop's database and nothing else, from this machine only;
// with the shop's TLS it must use it, as the register's. Its password, once written in [Painel],
// is kept: a run again makes sure the account has it.
void PreparoBanco::preparaPainel() {
    passo_ = QStringLiteral("preparar a conta do painel");
    contaPainel_ = QString::fromLatin1(kContaPainel);
    const CredenciaisBanco conf = QFileInfo::exists(conf_)
                                      ? CredenciaisBanco::Ler(conf_, QProcessEnvironment())
                                      : CredenciaisBanco();
    const QString conta =
        admin_->ComValores(QStringLiteral(":conta@'localhost'"), {{"conta", contaPainel_}});
    const bool existia =
        valor("select count(*) from mysql.user where user = :conta and host = 'localhost'",
              {{"conta", contaPainel_}}) != QLatin1String("0");
    // The old password is kept only when three things hold: the account exists, the conf's
    // [Painel] Usuario names it, and the conf has a password. Otherwise a new password is made.
    const bool manter =
        existia && conf.Painel.Usuario == contaPainel_ && !conf.Painel.Senha.isEmpty();
    senhaPainel_ = manter ? conf.Painel.Senha : senhaNova();
    // CREATE does nothing for an existing account. The ALTER that follows always sets the
    // password, so the account matches the conf either way.
    executa(QStringLiteral("CREATE USER IF NOT EXISTS %1").arg(conta));
    executa(QStringLiteral("ALTER USER %1 IDENTIFIED BY :senha").arg(conta),
            {{"senha", senhaPainel_}});
    executa(QStringLiteral("GRANT SELECT ON `%1`.* TO %2").arg(o_.banco, conta));
    // TLS is required when this run turned it on. It is also required when the register's settings
    // have a CA and the server reports have_ssl = YES.
    const bool tls = tlsAtivo_ || (!comoOCaixa().ca.isEmpty() &&
                                   valor("select @@have_ssl = 'YES'") == QLatin1String("1"));
    // REQUIRE NONE clears a requirement left by an earlier run.
    executa(QStringLiteral("ALTER USER %1 %2").arg(conta, tls ? "REQUIRE SSL" : "REQUIRE NONE"));
    diz(QStringLiteral("Conta do painel %1: só lê o banco %2%3; senha %4.")
            .arg(conta, o_.banco, tls ? QStringLiteral(", só com TLS") : QString(),
                 manter ? QStringLiteral("mantida") : QStringLiteral("nova, em [Painel]")));
}

void PreparoBanco::gravaPainel(QString& texto) {
    // contaPainel_ is set only by preparaPainel, so without --painel the conf gets no [Painel]
    // keys.
    if (contaPainel_.isEmpty()) {
        return;
    }
    texto = ArquivosDaLoja::TrocaConf(texto, QStringLiteral("Usuario"), contaPainel_,
                                      QStringLiteral("Painel"));
    texto = ArquivosDaLoja::TrocaConf(texto, QStringLiteral("Senha"), senhaPainel_,
                                      QStringLiteral("Painel"));
}

// The dashboard runs under an account of its own, which cannot read pdv-lumira.conf (the
// register's read-write account is there): systemd hands it painel.conf, the part of
// pdv-lumira.conf it uses, root's alone, made anew whenever pdv-lumira.conf is written.
void PreparoBanco::gravaConfDoPainel() {
    // The conf is read back after it was written. With no [Painel] Usuario in it, no painel.conf
    // is made.
    const CredenciaisBanco c = CredenciaisBanco::Ler(conf_, QProcessEnvironment());
    if (c.Painel.Usuario.isEmpty()) {
        return;
    }
    QString texto = QStringLiteral(
        "# Escrito por pdv-lumira-banco a partir de pdv-lumira.conf: o que o painel\n"
        "# (pdv-lumira-painel) usa, entregue a ele pelo systemd. Não o altere: mude\n"
        "# pdv-lumira.conf e rode pdv-lumira-banco --painel de novo.\n");
    // From [Banco], only these keys are copied: Porta, TempoLimite, ChaveAES, Socket and CA. The
    // register's Usuario and SenhaA stay out of painel.conf. The copied keys are written even when
    // empty.
    texto += QStringLiteral("[Banco]\nPorta=%1\nTempoLimite=%2\n").arg(c.Porta).arg(c.TempoLimite);
    for (const auto& [chave, valor] :
         {std::pair{QStringLiteral("ChaveAES"), c.ChaveAES},
          std::pair{QStringLiteral("Socket"), c.Socket}, std::pair{QStringLiteral("CA"), c.CA}}) {
        texto += chave + u'=' + valor + u'\n';
    }
    texto += QStringLiteral("[Painel]\n");
    // A Porta of zero or less is left out.
    if (c.Painel.Porta > 0) {
        texto += QStringLiteral("Porta=%1\n").arg(c.Painel.Porta);
    }
    texto += QStringLiteral("Endereco=%1\nUsuario=%2\nSenha=%3\n")
                 .arg(c.Painel.Endereco, c.Painel.Usuario, c.Painel.Senha);
    const QString arquivo = config_ + QStringLiteral("/painel.conf");
    // Mode 0600 lets only the file's owner read it.
    if (ArquivosDaLoja::Substitui(arquivo, texto.toUtf8(), 0600)) {
        diz(QStringLiteral("%1: a parte de pdv-lumira.conf que o painel usa.").arg(arquivo));
    }
}

// The service turned on and started (systemd's, or what PDV_ATIVA_PAINEL names), and the address
// the owner opens: the server's names in its certificate, or this machine alone without TLS.
void PreparoBanco::ligaPainel() {
    passo_ = QStringLiteral("ligar o painel");
    // The service needs the [Painel] account that gravaArquivos writes. If the conf could not be
    // written in this run, the step stops here.
    if (!confGravada_) {
        throw ErroInstalacao(
            QStringLiteral("o painel não foi ligado: %1 não pôde ser gravado com a conta dele.")
                .arg(conf_));
    }
    // PDV_ATIVA_PAINEL is split into arguments by splitCommand. The systemctl command is used when
    // the variable is not set.
    const QStringList comando = QProcess::splitCommand(qEnvironmentVariable(
        "PDV_ATIVA_PAINEL", QStringLiteral("systemctl enable --now pdv-lumira-painel.service")));
    QProcess p;
    p.start(comando.value(0), comando.mid(1));
    // The command may take up to 60 seconds. It counts as started only if it exits normally with
    // code 0.
    const bool ligou = p.waitForStarted() && p.waitForFinished(60000) &&
                       p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ligou) {
        throw ErroInstalacao(
            QStringLiteral("o serviço pdv-lumira-painel não iniciou (systemctl status "
                           "pdv-lumira-painel; journalctl -u pdv-lumira-painel). A conta dele "
                           "ficou pronta: corrija e rode o mesmo comando de novo."));
    }
    const CredenciaisBanco conf = CredenciaisBanco::Ler(conf_, QProcessEnvironment());
    const QString certificado = config_ + QStringLiteral("/tls/servidor.pem");
    QStringList enderecos;
    if (QFileInfo::exists(certificado)) {
        const auto certificados = QSslCertificate::fromPath(certificado);
        // With TLS the default port is 8443; without it, 8080 (see below).
        const int porta = conf.Painel.Porta > 0 ? conf.Painel.Porta : 8443;
        if (!certificados.isEmpty()) {
            // Each of the certificate's subject alternative names, except the loopback ones,
            // becomes an address to open from the phone.
            for (const QString& nome : certificados.first().subjectAlternativeNames().values()) {
                if (nome != QLatin1String("127.0.0.1") && nome != QLatin1String("localhost") &&
                    nome != QLatin1String("::1")) {
                    enderecos << QStringLiteral("https://%1:%2/").arg(nome).arg(porta);
                }
            }
        }
        diz(QStringLiteral("Painel ligado: abra no celular, na rede da loja, %1 (o celular "
                           "precisa confiar na autoridade da loja, %2/tls/ca.pem; veja o "
                           "guia).")
                .arg(enderecos.isEmpty() ? QStringLiteral("https://<este servidor>:%1/").arg(porta)
                                         : enderecos.join(QStringLiteral(" ou ")),
                     config_));
    } else {
        diz(QStringLiteral("Painel ligado só nesta máquina: http://127.0.0.1:%1/ (sem o TLS da "
                           "loja a senha passaria aberta no Wi-Fi; ligue-o com --tls para abrir "
                           "do celular).")
                .arg(conf.Painel.Porta > 0 ? conf.Painel.Porta : 8080));
    }
}
