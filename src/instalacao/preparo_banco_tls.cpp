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
#include <cerrno>

namespace {

struct Saida {
    bool ok;
    QString texto;  // standard output
    QString erros;  // standard error
};

Saida roda(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForStarted() || !p.waitForFinished(120000)) {
        return {false, {}, p.errorString()};
    }
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
            QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

void modo(const QString& caminho, mode_t m) {
    ::chmod(QFile::encodeName(caminho).constData(), m);
}

// A link where the tool writes the server's files: whoever planted it would have the tool write,
// give or open up the file it leads to.
[[noreturn]] void recusaLink(const QString& caminho) {
    throw ErroInstalacao(
        QStringLiteral("%1 é um link (ou não é um arquivo comum): os arquivos do TLS do MariaDB "
                       "não são escritos através de links. Confira quem o pôs ali, apague-o e "
                       "rode o mesmo comando de novo.")
            .arg(caminho));
}

// The server's TLS folder, open: root's, of the server's group `grupo`, 0750, so that the
// server's account reads it and writes nothing in it. Set on the open folder, never by path.
int abrePastaDoServidor(const QString& pasta, gid_t grupo) {
    const QByteArray caminho = QFile::encodeName(pasta);
    if (::mkdir(caminho.constData(), 0750) != 0 && errno != EEXIST) {
        throw ErroInstalacao(QStringLiteral("não foi possível criar %1.").arg(pasta));
    }
    const int fd = ::open(caminho.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        recusaLink(pasta);
    }
    if ((::fchown(fd, ::geteuid(), grupo) != 0 && ::geteuid() == 0) || ::fchmod(fd, 0750) != 0) {
        ::close(fd);
        throw ErroInstalacao(
            QStringLiteral("não foi possível dar %1 ao root (grupo do MariaDB).").arg(pasta));
    }
    return fd;
}

// `origem` copied to `nome` in the server's folder `pasta` (open as `pastaFd`), with mode `m`,
// root's and of the server's group: written beside it, its mode and owner set on the open file,
// then renamed in. A link found there is refused.
void instala(const QString& origem, int pastaFd, const QString& pasta, const QString& nome,
             mode_t m, gid_t grupo) {
    const QString destino = pasta + u'/' + nome;
    const QByteArray alvo = QFile::encodeName(nome);
    struct stat dados {};
    if (::fstatat(pastaFd, alvo.constData(), &dados, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(dados.st_mode)) {
        recusaLink(destino);
    }
    QFile ler(origem);
    if (!ler.open(QIODevice::ReadOnly)) {
        throw ErroInstalacao(QStringLiteral("não foi possível ler %1.").arg(origem));
    }
    const QByteArray conteudo = ler.readAll();
    QByteArray temporario;
    int fd = -1;
    for (int tentativa = 0; fd < 0 && tentativa < 100; ++tentativa) {
        temporario = alvo + '.' + QByteArray::number(QRandomGenerator::system()->generate(), 36);
        fd = ::openat(pastaFd, temporario.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        throw ErroInstalacao(
            QStringLiteral("não foi possível criar um arquivo temporário em %1.").arg(pasta));
    }
    bool ok = ::write(fd, conteudo.constData(), conteudo.size()) == conteudo.size();
    ok = ok && (::fchown(fd, ::geteuid(), grupo) == 0 || ::geteuid() != 0);
    ok = ok && ::fchmod(fd, m) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::renameat(pastaFd, temporario.constData(), pastaFd, alvo.constData()) != 0) {
        ::unlinkat(pastaFd, temporario.constData(), 0);
        throw ErroInstalacao(QStringLiteral("não foi possível gravar %1.").arg(destino));
    }
}

}  // namespace

// What --tls needs of this machine, checked before anything changes: a run on the wrong machine
// (a workstation) or without openssl stops with nothing done.
void PreparoBanco::confereTls() {
    passo_ = QStringLiteral("conferir o que o TLS precisa nesta máquina");
    tls_.confMariadb =
        qEnvironmentVariable("PDV_MARIADB_CONF_DIR", QStringLiteral("/etc/mysql/mariadb.conf.d"));
    tls_.pastaMariadb =
        qEnvironmentVariable("PDV_MARIADB_TLS_DIR", QStringLiteral("/etc/mysql/pdv-lumira"));
    const QString donoMariadb =
        qEnvironmentVariable("PDV_MARIADB_USUARIO", QStringLiteral("mysql"));
    if (!QFileInfo(tls_.confMariadb).isDir()) {
        throw ErroInstalacao(QStringLiteral("--tls configura o MariaDB desta máquina, mas %1 não "
                                            "existe: rode-o no servidor de dados. Nada foi "
                                            "alterado.")
                                 .arg(tls_.confMariadb));
    }
    if (!roda(QStringLiteral("openssl"), {QStringLiteral("version")}).ok) {
        throw ErroInstalacao(
            QStringLiteral("o openssl (pacote openssl) não está instalado. Nada foi alterado."));
    }
    const passwd* conta = ::getpwnam(donoMariadb.toUtf8().constData());
    if (!conta) {
        throw ErroInstalacao(
            QStringLiteral("a conta %1 do MariaDB não existe nesta máquina. Nada foi alterado.")
                .arg(donoMariadb));
    }
    tls_.grupo = conta->pw_gid;
    // The names and addresses asked for the certificate: a name of letters, digits, dots and
    // hyphens, an address of digits and dots (IPv4) or of hexadecimal digits, colons and dots
    // (IPv6); nothing else reaches the certificate's request.
    static const QRegularExpression endereco(QStringLiteral("^[0-9.]+$"));
    static const QRegularExpression enderecoV6(QStringLiteral("^[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*$"));
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z0-9.-]+$"));
    for (QString n : QStringList{servidor_.nome} + o_.tlsNomes.split(u',')) {
        n.remove(u' ');
        if (n.isEmpty()) {
            continue;
        }
        if (endereco.match(n).hasMatch() || enderecoV6.match(n).hasMatch()) {
            tls_.enderecos << n;
        } else if (nome.match(n).hasMatch()) {
            tls_.nomes << n;
        } else {
            throw ErroInstalacao(QStringLiteral("nome de servidor inválido para o certificado: "
                                                "\"%1\". Nada foi alterado.")
                                     .arg(n));
        }
    }
}

void PreparoBanco::preparaTls() {
    passo_ = QStringLiteral("preparar o TLS do servidor de dados");
    const QString& confMariadb = tls_.confMariadb;
    const QString& tlsMariadb = tls_.pastaMariadb;
    const gid_t grupo = tls_.grupo;

    const QString pasta = config_ + QStringLiteral("/tls");
    QDir().mkpath(pasta);
    modo(pasta, 0755);
    const QString ca = pasta + QStringLiteral("/ca.pem");
    const QString chaveCa = pasta + QStringLiteral("/ca.key");
    if (!QFileInfo::exists(ca) || !QFileInfo::exists(chaveCa)) {
        const Saida s = roda(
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
    modo(chaveCa, 0600);
    modo(ca, 0644);

    // The server's names and addresses: this machine's, what sys.txt calls it, and what was
    // asked.
    const QString maquina = roda(QStringLiteral("hostname"), {}).texto;
    const Saida completo = roda(QStringLiteral("hostname"), {QStringLiteral("-f")});
    QStringList nomes{QStringLiteral("localhost"), maquina, completo.ok ? completo.texto : maquina};
    QStringList enderecos{QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
    enderecos += roda(QStringLiteral("hostname"), {QStringLiteral("-I")})
                     .texto.split(u' ', Qt::SkipEmptyParts);
    nomes += tls_.nomes;
    enderecos += tls_.enderecos;
    QStringList alternativos;
    for (const QString& n : nomes) {
        if (!alternativos.contains("DNS:" + n)) {
            alternativos << "DNS:" + n;
        }
    }
    for (const QString& e : enderecos) {
        if (!alternativos.contains("IP:" + e)) {
            alternativos << "IP:" + e;
        }
    }
    const QString san = alternativos.join(u',');
    const QString certificado = pasta + QStringLiteral("/servidor.pem");
    const QString chaveServidor = pasta + QStringLiteral("/servidor.key");
    const QString nomesGravados = pasta + QStringLiteral("/servidor.nomes");
    if (!QFileInfo::exists(certificado) || ArquivosDaLoja::PrimeiraLinha(nomesGravados) != san ||
        !roda(QStringLiteral("openssl"), {"verify", "-CAfile", ca, certificado}).ok) {
        const QString pedido = pasta + QStringLiteral("/servidor.csr");
        const QString extensao = pasta + QStringLiteral("/servidor.ext");
        ArquivosDaLoja::Substitui(extensao, ("subjectAltName=" + san + u'\n').toUtf8());
        Saida s = roda(
            QStringLiteral("openssl"),
            {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj",
             "/O=PDV LUMIRA/CN=" + nomes[1], "-keyout", chaveServidor, "-out", pedido});
        if (s.ok) {
            s = roda(QStringLiteral("openssl"), {"x509", "-req", "-in", pedido, "-CA", ca, "-CAkey",
                                                 chaveCa, "-CAcreateserial", "-days", "3650",
                                                 "-extfile", extensao, "-out", certificado});
        }
        QFile::remove(pedido);
        QFile::remove(extensao);
        if (!s.ok) {
            throw ErroInstalacao(
                QStringLiteral("o openssl não criou o certificado do servidor: %1").arg(s.erros));
        }
        ArquivosDaLoja::Substitui(nomesGravados, (san + u'\n').toUtf8(), 0644);
        diz(QStringLiteral("Certificado do servidor: criado para %1.")
                .arg(alternativos.join(QStringLiteral(", "))));
    } else {
        diz(QStringLiteral("Certificado do servidor: mantido (%1).")
                .arg(alternativos.join(QStringLiteral(", "))));
    }
    modo(chaveServidor, 0600);

    // Where the server's account can read them, and the server's own settings file.
    QDir().mkpath(QFileInfo(tlsMariadb).path());
    const int pastaFd = abrePastaDoServidor(tlsMariadb, grupo);
    try {
        instala(ca, pastaFd, tlsMariadb, QStringLiteral("ca.pem"), 0644, grupo);
        instala(certificado, pastaFd, tlsMariadb, QStringLiteral("servidor.pem"), 0644, grupo);
        instala(chaveServidor, pastaFd, tlsMariadb, QStringLiteral("servidor.key"), 0640, grupo);
    } catch (...) {
        ::close(pastaFd);
        throw;
    }
    ::fsync(pastaFd);
    ::close(pastaFd);
    const QString cnf = confMariadb + QStringLiteral("/60-pdv-lumira-tls.cnf");
    ArquivosDaLoja::Substitui(
        cnf,
        QStringLiteral("# Escrito por pdv-lumira-banco --tls: a ligação dos caixas cifrada.\n"
                       "[mariadbd]\nssl-ca=%1/ca.pem\nssl-cert=%1/servidor.pem\n"
                       "ssl-key=%1/servidor.key\n")
            .arg(tlsMariadb)
            .toUtf8(),
        0644);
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
        roda(QStringLiteral("openssl"),
             {"x509", "-in", tlsMariadb + QStringLiteral("/servidor.pem"), "-noout", "-enddate"})
            .texto.remove(QStringLiteral("notAfter="));
    if (!tlsAtivo_ || emUso != tlsMariadb + QStringLiteral("/servidor.pem") || servido != escrito) {
        bool reiniciar = o_.reiniciar;
        if (!reiniciar && Terminal::EhTerminal()) {
            reiniciar = Terminal::Pergunta(QStringLiteral("Reiniciar o MariaDB agora para usar o "
                                                          "TLS? As conexões abertas caem e os "
                                                          "caixas se conectam de novo sozinhos. "
                                                          "(s/n)"),
                                           QStringLiteral("n"))
                            .startsWith(u's', Qt::CaseInsensitive);
        }
        if (reiniciar) {
            passo_ = QStringLiteral("reiniciar o MariaDB");
            const QStringList comando = QProcess::splitCommand(qEnvironmentVariable(
                "PDV_REINICIA_MARIADB", QStringLiteral("systemctl restart mariadb")));
            if (comando.isEmpty() || !roda(comando.first(), comando.mid(1)).ok) {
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
