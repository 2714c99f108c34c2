// TLS: the shop's own authority, the server's certificate, the server set up with them and
// restarted (with the technician's consent) to serve them, and every account of the register
// made to require TLS.
#include "arquivos_da_loja.h"
#include "erro_instalacao.h"
#include "preparo_banco.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "terminal.h"
#include "tls_do_servidor.h"
#include "tls_dos_nos.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cerrno>

// What --tls needs of this machine, checked before anything changes: a run on the wrong machine
// (a workstation) or without openssl stops with nothing done.
void PreparoBanco::confereTls() {
    passo_ = QStringLiteral("conferir o que o TLS precisa nesta máquina");
    tls_.mariadb = TlsDoServidor::ConfereMariadb(QStringLiteral("--tls"));
    TlsDoServidor::SeparaNomes(QStringList{servidor_.nome} + o_.tlsNomes.split(u','), tls_.nomes,
                               tls_.enderecos);
}

void PreparoBanco::preparaTls() {
    passo_ = QStringLiteral("preparar o TLS do servidor de dados");
    const QString& tlsMariadb = tls_.mariadb.pasta;

    const QString pasta = config_ + QStringLiteral("/tls");
    QDir().mkpath(pasta);
    TlsDoServidor::Modo(pasta, 0755);
    const QString ca = pasta + QStringLiteral("/ca.pem");
    const QString chaveCa = pasta + QStringLiteral("/ca.key");
    if (!QFileInfo::exists(ca) || !QFileInfo::exists(chaveCa)) {
        const TlsDoServidor::Saida s = TlsDoServidor::Roda(
            QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-days", "3650", "-subj", "/O=PDV LUMIRA/CN=Autoridade da loja " + o_.banco, "-keyout",
             chaveCa, "-out", ca});
        if (!s.ok) {
            throw ErroInstalacao(
                QStringLiteral("o openssl não criou a autoridade certificadora: %1").arg(s.erros));
        }
        diz(QStringLiteral("Autoridade certificadora da loja: criada em %1 (a chave, ca.key, fica "
                           "só neste servidor).")
                .arg(ca));
    } else {
        diz(QStringLiteral("Autoridade certificadora da loja: mantida (%1).").arg(ca));
    }
    TlsDoServidor::Modo(chaveCa, 0600);
    TlsDoServidor::Modo(ca, 0644);

    // The server's names and addresses: this machine's, what sys.txt calls it, and what was
    // asked.
    const QString maquina = TlsDoServidor::Roda(QStringLiteral("hostname"), {}).texto;
    const TlsDoServidor::Saida completo =
        TlsDoServidor::Roda(QStringLiteral("hostname"), {QStringLiteral("-f")});
    QStringList nomes{QStringLiteral("localhost"), maquina, completo.ok ? completo.texto : maquina};
    QStringList enderecos{QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
    enderecos += TlsDoServidor::Roda(QStringLiteral("hostname"), {QStringLiteral("-I")})
                     .texto.split(u' ', Qt::SkipEmptyParts);
    nomes += tls_.nomes;
    enderecos += tls_.enderecos;
    const QStringList alternativos = TlsDoServidor::Alternativos(nomes, enderecos);
    const QString certificado = pasta + QStringLiteral("/servidor.pem");
    const QString chaveServidor = pasta + QStringLiteral("/servidor.key");
    diz(QStringLiteral("Certificado do servidor: %1 para %2.")
            .arg(TlsDoServidor::FazCertificado(pasta, ca, chaveCa, nomes[1], alternativos)
                     ? QStringLiteral("criado")
                     : QStringLiteral("mantido"),
                 alternativos.join(QStringLiteral(", "))));

    // Where the server's account can read them, and the server's own settings file.
    const QString cnf =
        TlsDoServidor::ColocaNoMariadb(tls_.mariadb, ca, certificado, chaveServidor);
    diz(QStringLiteral("MariaDB: %1 aponta para os arquivos de %2.").arg(cnf, tlsMariadb));

    // The server takes the files only when it starts again. A certificate written anew (the
    // server's names changed) at the same path is served only after a restart too: what the
    // server serves is known by its end date, compared with the file's.
    tlsAtivo_ = valor("select @@have_ssl = 'YES'") == QLatin1String("1");
    QString emUso, servido;
    if (tlsAtivo_) {
        emUso = valor("select @@ssl_cert");
        servido = valor(
            "select variable_value from information_schema.global_status where "
            "variable_name = 'SSL_SERVER_NOT_AFTER'");
    }
    const QString escrito =
        TlsDoServidor::Roda(
            QStringLiteral("openssl"),
            {"x509", "-in", tlsMariadb + QStringLiteral("/servidor.pem"), "-noout", "-enddate"})
            .texto.remove(QStringLiteral("notAfter="));
    if (!tlsAtivo_ || emUso != tlsMariadb + QStringLiteral("/servidor.pem") || servido != escrito) {
        if (TlsDoServidor::PodeReiniciar(o_.reiniciar)) {
            passo_ = QStringLiteral("reiniciar o MariaDB");
            if (!TlsDoServidor::ReiniciaMariadb()) {
                throw ErroInstalacao(QStringLiteral("o MariaDB não reiniciou (systemctl status "
                                                    "mariadb). %1 ficou gravado: corrija e rode o "
                                                    "mesmo comando de novo.")
                                         .arg(cnf));
            }
            for (int tentativa = 0; tentativa < 60; ++tentativa) {
                try {
                    admin_->Disconnect();
                    admin_->Connect();
                    break;
                } catch (const ErroBanco&) {
                    QThread::msleep(500);
                }
            }
            tlsAtivo_ = valor("select @@have_ssl = 'YES'") == QLatin1String("1");
            if (!tlsAtivo_) {
                throw ErroInstalacao(QStringLiteral(
                    "o MariaDB reiniciou sem TLS: confira o registro de erros do servidor "
                    "(journalctl -u mariadb) e rode o mesmo comando de novo."));
            }
            diz(QStringLiteral("MariaDB: reiniciado, com TLS."));
        } else {
            tlsAtivo_ = false;
            diz(QStringLiteral(
                "MariaDB: reinicie-o para usar o TLS (systemctl restart mariadb) e "
                "rode o mesmo comando de novo, para a conta do caixa passar a exigir "
                "TLS."));
        }
    }
}

// On a cluster the register's accounts reach every node: they require TLS only once every node
// serves it, by the shop's authority, for the name the registers reach it by (sys.txt's lines, or
// --nos). Until then nothing changes for the registers.
void PreparoBanco::confereTlsDosNos() {
    passo_ = QStringLiteral("conferir o TLS dos nós do cluster");
    // A node counts the others it is set to join (its cluster address), not only those up now:
    // nodes stopped for maintenance come back to the same accounts.
    if (!admin_->NoCluster()) {
        return;
    }
    const QString endereco = valor("select @@wsrep_cluster_address");
    const qsizetype inicio = endereco.indexOf(QLatin1String("://"));
    const int configurados = static_cast<int>(endereco.mid(inicio < 0 ? 0 : inicio + 3)
                                                  .section(u'?', 0, 0)
                                                  .split(u',', Qt::SkipEmptyParts)
                                                  .size());
    const int nosNoCluster =
        std::max(configurados, valor("select coalesce((select variable_value from "
                                     "information_schema.global_status where variable_name = "
                                     "'wsrep_cluster_size'), 0)")
                                   .toInt());
    if (nosNoCluster < 2) {
        return;
    }
    QStringList nos = o_.nos.split(u',', Qt::SkipEmptyParts);
    if (nos.isEmpty()) {
        QFile sys(config_ + QStringLiteral("/sys.txt"));
        if (sys.open(QIODevice::ReadOnly)) {
            nos = QString::fromUtf8(sys.readAll()).split(u'\n', Qt::SkipEmptyParts);
        }
    }
    QStringList unicos;
    for (QString no : nos) {
        no = no.trimmed();
        if (no == QLatin1String("localhost")) {
            no = QStringLiteral("127.0.0.1");  // the local socket has no TLS
        }
        if (!no.isEmpty() && !unicos.contains(no)) {
            unicos << no;
        }
    }
    QStringList sem =
        TlsDosNos::SemTls(unicos, o_.porta.toInt(), config_ + QStringLiteral("/tls/ca.pem"));
    if (unicos.size() < nosNoCluster) {
        sem << QStringLiteral("%1 nó(s) do cluster fora de sys.txt (ou de --nos)")
                   .arg(nosNoCluster - unicos.size());
    }
    if (sem.isEmpty()) {
        diz(QStringLiteral("Cluster: os %1 nós servem o TLS da loja (%2).")
                .arg(nosNoCluster)
                .arg(unicos.join(QStringLiteral(", "))));
        return;
    }
    tlsAtivo_ = false;
    diz(QStringLiteral("Cluster de %1 nós: as contas do caixa ainda não exigem TLS, e CA= não é "
                       "gravado, pois nem todo nó o serve com a autoridade da loja: %2. Para cada "
                       "nó sem ele: aqui, pdv-lumira-banco --tls-no <nome ou endereço do nó>; "
                       "naquele nó, pdv-lumira-banco --tls-instala <a pasta>; depois, "
                       "pdv-lumira-banco --tls de novo aqui.")
            .arg(nosNoCluster)
            .arg(sem.join(QStringLiteral("; "))));
}

void PreparoBanco::exigeTls() {
    passo_ = QStringLiteral("exigir TLS das contas do caixa");
    // Every account of the register's, 'localhost' too: the server gives a TCP connection from
    // this machine (127.0.0.1) to the 'localhost' account as well as the local socket.
    const QStringList hosts = coluna(
        "select host from mysql.user where user = :conta order by host", {{"conta", o_.conta}});
    for (const QString& host : hosts) {
        executa(QStringLiteral("ALTER USER %1 REQUIRE SSL").arg(contaEm(host)));
        diz(QStringLiteral("Conta do caixa %1: só entra com TLS.").arg(contaEm(host)));
    }
    // The technician's account this run logged in as from the network (not root, not this
    // machine's 'localhost'): its password crosses the same network, and it may do anything.
    const QString admin = valor("select current_user()");
    const qsizetype arroba = admin.lastIndexOf(u'@');
    const QString usuario = admin.left(arroba), origem = admin.mid(arroba + 1);
    if (arroba > 0 && usuario != QLatin1String("root") && origem != QLatin1String("localhost")) {
        const QString conta = admin_->ComValores(QStringLiteral(":usuario@:origem"),
                                                 {{"usuario", usuario}, {"origem", origem}});
        executa(QStringLiteral("ALTER USER %1 REQUIRE SSL").arg(conta));
        diz(QStringLiteral("Conta administrativa %1: só entra com TLS.").arg(conta));
    }
    // The local socket has no TLS: the register of this machine goes by TCP, to the address the
    // certificate names.
    if (servidor_.nome == QLatin1String("localhost")) {
        servidor_.nome = QStringLiteral("127.0.0.1");
        servidor_.local = false;
        diz(QStringLiteral("O caixa desta máquina passa a entrar pela porta %1 com TLS (sys.txt: "
                           "127.0.0.1), não pelo socket local.")
                .arg(o_.porta));
    }
}
