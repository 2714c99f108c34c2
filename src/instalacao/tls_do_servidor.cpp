/*
 * Prepares the database server's TLS files and puts them in place. ConfereMariadb finds the
 * configuration folder, the TLS folder and the server account's group. SeparaNomes and
 * Alternativos turn the requested names into subjectAltName entries, and FazCertificado makes or
 * keeps a certificate signed by the shop's authority. ColocaNoMariadb copies the authority,
 * certificate and key into the server's folder through an open folder descriptor, refusing links
 * and renaming each file into place, then writes a settings file that points at them.
 * PodeReiniciar and ReiniciaMariadb decide on the restart and run it, and Roda runs every external
 * command.
 */
#include "tls_do_servidor.h"

#include "arquivos_da_loja.h"
#include "erro_instalacao.h"
#include "terminal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>

namespace {

// A link where the tool writes the server's files: whoever planted it would have the tool write,
// give or open up the file it leads to.
[[noreturn]] void recusaLink(const QString& caminho) {
    // This always throws; callers count on [[noreturn]], so the code after each call may assume
    // the path was accepted.
    throw ErroInstalacao(
        QStringLiteral("%1 é um link (ou não é um arquivo comum): os arquivos do TLS do MariaDB "
                       "não são escritos através de links. Confira quem o pôs ali, apague-o e "
                       "rode o mesmo comando de novo.")
            .arg(caminho));
}

}  // namespace

namespace TlsDoServidor {

Saida Roda(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    // A program that fails to start, or runs longer than two minutes, gives ok false, no output,
    // and Qt's error text in place of standard error.
    if (!p.waitForStarted() || !p.waitForFinished(120000)) {
        return {false, {}, p.errorString()};
    }
    // Success needs both a normal exit and exit code 0. Output is trimmed, so hostname gives its
    // name without the trailing newline.
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
            QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

void Modo(const QString& caminho, mode_t m) {
    ::chmod(QFile::encodeName(caminho).constData(), m);
}

// The server's TLS folder, open: root's, of the server's group `grupo`, 0750, so that the
// server's account reads it and writes nothing in it. Set on the open folder, never by path.
int AbrePastaDoServidor(const QString& pasta, gid_t grupo) {
    const QByteArray caminho = QFile::encodeName(pasta);
    // An existing folder (EEXIST) is accepted, because its owner and mode are set below on the
    // open descriptor.
    if (::mkdir(caminho.constData(), 0750) != 0 && errno != EEXIST) {
        throw ErroInstalacao(QStringLiteral("não foi possível criar %1.").arg(pasta));
    }
    // O_NOFOLLOW makes the open fail when the last step of the path is a symbolic link, and
    // O_DIRECTORY when it is not a folder; either failure is reported as a link.
    const int fd = ::open(caminho.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        recusaLink(pasta);
    }
    // A chown failure counts only when running as root, but the 0750 mode must always take.
    if ((::fchown(fd, ::geteuid(), grupo) != 0 && ::geteuid() == 0) || ::fchmod(fd, 0750) != 0) {
        ::close(fd);
        throw ErroInstalacao(
            QStringLiteral("não foi possível dar %1 ao root (grupo do MariaDB).").arg(pasta));
    }
    // The descriptor belongs to the caller, which must close it.
    return fd;
}

// `origem` copied to `nome` in the server's folder `pasta` (open as `pastaFd`), with mode `m`,
// root's and of the server's group: written beside it, its mode and owner set on the open file,
// then renamed in. A link found there is refused.
void Instala(const QString& origem, int pastaFd, const QString& pasta, const QString& nome,
             mode_t m, gid_t grupo) {
    const QString destino = pasta + u'/' + nome;
    const QByteArray alvo = QFile::encodeName(nome);
    struct stat dados {};
    // An existing entry that is not a regular file is refused before anything is read or written;
    // a missing target is fine.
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
    // The temporary name is the target plus a random base-36 suffix. O_EXCL with O_NOFOLLOW
    // refuses any entry already there, so a collision just draws another name, for up to 100
    // tries.
    for (int tentativa = 0; fd < 0 && tentativa < 100; ++tentativa) {
        temporario = alvo + '.' + QByteArray::number(QRandomGenerator::system()->generate(), 36);
        // Created with mode 0600, so the content is never open to others before fchmod sets the
        // final mode.
        fd = ::openat(pastaFd, temporario.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        throw ErroInstalacao(
            QStringLiteral("não foi possível criar um arquivo temporário em %1.").arg(pasta));
    }
    // A short write counts as a failure.
    bool ok = ::write(fd, conteudo.constData(), conteudo.size()) == conteudo.size();
    // As in AbrePastaDoServidor, a failed ownership change is ignored unless running as root.
    ok = ok && (::fchown(fd, ::geteuid(), grupo) == 0 || ::geteuid() != 0);
    // fsync runs before the rename, so the new content is on disk by the time it takes the
    // target's name.
    ok = ok && ::fchmod(fd, m) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    // renameat replaces the target in a single step within the same folder; on any failure the
    // temporary file is removed and the target is left as it was.
    if (!ok || ::renameat(pastaFd, temporario.constData(), pastaFd, alvo.constData()) != 0) {
        ::unlinkat(pastaFd, temporario.constData(), 0);
        throw ErroInstalacao(QStringLiteral("não foi possível gravar %1.").arg(destino));
    }
}

Mariadb ConfereMariadb(const QString& opcao) {
    Mariadb m;
    // Each of the two folders and the server account can be set by an environment variable; the
    // default is used when the variable is unset.
    m.conf =
        qEnvironmentVariable("PDV_MARIADB_CONF_DIR", QStringLiteral("/etc/mysql/mariadb.conf.d"));
    m.pasta = qEnvironmentVariable("PDV_MARIADB_TLS_DIR", QStringLiteral("/etc/mysql/pdv-lumira"));
    const QString dono = qEnvironmentVariable("PDV_MARIADB_USUARIO", QStringLiteral("mysql"));
    // The checks run in order: configuration folder, then openssl, then server account. Each
    // failure throws before anything is written.
    if (!QFileInfo(m.conf).isDir()) {
        throw ErroInstalacao(QStringLiteral("%1 configura o MariaDB desta máquina, mas %2 não "
                                            "existe: rode-o no servidor de dados. Nada foi "
                                            "alterado.")
                                 .arg(opcao, m.conf));
    }
    if (!Roda(QStringLiteral("openssl"), {QStringLiteral("version")}).ok) {
        throw ErroInstalacao(
            QStringLiteral("o openssl (pacote openssl) não está instalado. Nada foi alterado."));
    }
    const passwd* conta = ::getpwnam(dono.toUtf8().constData());
    if (!conta) {
        throw ErroInstalacao(
            QStringLiteral("a conta %1 do MariaDB não existe nesta máquina. Nada foi alterado.")
                .arg(dono));
    }
    // Only the account's primary group is kept; it becomes the group of the server's TLS folder
    // and files.
    m.grupo = conta->pw_gid;
    return m;
}

void SeparaNomes(const QStringList& pedidos, QStringList& nomes, QStringList& enderecos) {
    // A name is labels of letters, digits and inner hyphens joined by dots, not all digits, and
    // nothing the network library would read as an address. An address is IPv4
    // written in full (four numbers without leading zeros, as openssl reads it) or IPv6 of
    // hexadecimal digits, colons and dots (no zone): what the network library reads the same way.
    // Neither may be a path's step, a line, or anything else.
    static const QRegularExpression nome(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    static const QRegularExpression ipv4(
        QStringLiteral("^(0|[1-9][0-9]{0,2})(\\.(0|[1-9][0-9]{0,2})){3}$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*$"));
    for (QString n : pedidos) {
        // Spaces are removed anywhere in an entry, so " srv 1" becomes "srv1"; empty entries, such
        // as those from a trailing comma, are skipped.
        n.remove(u' ');
        if (n.isEmpty()) {
            continue;
        }
        const QHostAddress endereco(n);
        const bool v4 = ipv4.match(n).hasMatch() &&
                        endereco.protocol() == QAbstractSocket::IPv4Protocol &&
                        endereco.toString() == n;
        // IPv6 needs only a colon among the allowed characters and a successful parse; a zone such
        // as "%eth0" fails the character check and is refused.
        const bool v6 =
            ipv6.match(n).hasMatch() && endereco.protocol() == QAbstractSocket::IPv6Protocol;
        if (v4 || v6) {
            enderecos << n;
        } else if (nome.match(n).hasMatch() && endereco.isNull() &&
                   n.contains(QRegularExpression(QStringLiteral("[A-Za-z-]")))) {
            nomes << n;
        } else {
            throw ErroInstalacao(QStringLiteral("nome de servidor inválido para o certificado: "
                                                "\"%1\". Nada foi alterado.")
                                     .arg(n));
        }
    }
}

QStringList Alternativos(const QStringList& nomes, const QStringList& enderecos) {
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
    return alternativos;
}

bool FazCertificado(const QString& pasta, const QString& ca, const QString& chaveCa,
                    const QString& cn, const QStringList& alternativos) {
    const QString san = alternativos.join(u',');
    const QString certificado = pasta + QStringLiteral("/servidor.pem");
    const QString chaveServidor = pasta + QStringLiteral("/servidor.key");
    const QString nomesGravados = pasta + QStringLiteral("/servidor.nomes");
    bool feito = false;
    // A new certificate is made when none exists, when the list recorded in servidor.nomes differs
    // from the one asked for, or when openssl does not verify it against ca (for instance after
    // the authority was made anew); otherwise the existing files stay and false is returned.
    if (!QFileInfo::exists(certificado) || ArquivosDaLoja::PrimeiraLinha(nomesGravados) != san ||
        !Roda(QStringLiteral("openssl"), {"verify", "-CAfile", ca, certificado}).ok) {
        const QString pedido = pasta + QStringLiteral("/servidor.csr");
        const QString extensao = pasta + QStringLiteral("/servidor.ext");
        ArquivosDaLoja::Substitui(extensao, ("subjectAltName=" + san + u'\n').toUtf8());
        Saida s =
            Roda(QStringLiteral("openssl"),
                 {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                  "-subj", "/O=PDV LUMIRA/CN=" + cn, "-keyout", chaveServidor, "-out", pedido});
        if (s.ok) {
            // Signing runs only when the request succeeded; s holds the step that failed, and the
            // request and extension files are removed either way.
            s = Roda(QStringLiteral("openssl"), {"x509", "-req", "-in", pedido, "-CA", ca, "-CAkey",
                                                 chaveCa, "-CAcreateserial", "-days", "3650",
                                                 "-extfile", extensao, "-out", certificado});
        }
        QFile::remove(pedido);
        QFile::remove(extensao);
        if (!s.ok) {
            throw ErroInstalacao(
                QStringLiteral("o openssl não criou o certificado do servidor: %1").arg(s.erros));
        }
        // The list is recorded only after success, so a failed run leaves the old record, and the
        // next run tries again.
        ArquivosDaLoja::Substitui(nomesGravados, (san + u'\n').toUtf8(), 0644);
        feito = true;
    }
    // The key's mode is set on every call, whether the certificate was made or kept.
    Modo(chaveServidor, 0600);
    return feito;
}

QString ColocaNoMariadb(const Mariadb& mariadb, const QString& ca, const QString& certificado,
                        const QString& chave) {
    // Only the parent folder is created here, with the default mode; the TLS folder itself is made
    // by AbrePastaDoServidor with its fixed owner and mode.
    QDir().mkpath(QFileInfo(mariadb.pasta).path());
    const int pastaFd = AbrePastaDoServidor(mariadb.pasta, mariadb.grupo);
    try {
        Instala(ca, pastaFd, mariadb.pasta, QStringLiteral("ca.pem"), 0644, mariadb.grupo);
        Instala(certificado, pastaFd, mariadb.pasta, QStringLiteral("servidor.pem"), 0644,
                mariadb.grupo);
        // The key gets mode 0640, readable by the server's group but not by others, while the
        // authority and certificate get 0644.
        Instala(chave, pastaFd, mariadb.pasta, QStringLiteral("servidor.key"), 0640, mariadb.grupo);
    } catch (...) {
        ::close(pastaFd);
        // The folder descriptor is closed before the exception is rethrown; files already
        // installed stay in place.
        throw;
    }
    ::fsync(pastaFd);
    ::close(pastaFd);
    // The folder is synced first, so the renames are on disk before the settings file points at
    // the new files.
    const QString cnf = mariadb.conf + QStringLiteral("/60-pdv-lumira-tls.cnf");
    ArquivosDaLoja::Substitui(
        cnf,
        QStringLiteral("# Escrito por pdv-lumira-banco --tls: a ligação dos caixas cifrada.\n"
                       "[mariadbd]\nssl-ca=%1/ca.pem\nssl-cert=%1/servidor.pem\n"
                       "ssl-key=%1/servidor.key\n")
            .arg(mariadb.pasta)
            .toUtf8(),
        0644);
    return cnf;
}

bool PodeReiniciar(bool jaAutorizado) {
    // An earlier authorisation wins; without one and without a terminal the answer is no, since
    // nobody can be asked.
    if (jaAutorizado || !Terminal::EhTerminal()) {
        return jaAutorizado;
    }
    return Terminal::Pergunta(QStringLiteral("Reiniciar o MariaDB agora para usar o TLS? As "
                                             "conexões abertas caem e os caixas se conectam de "
                                             "novo sozinhos. (s/n)"),
                              QStringLiteral("n"))
        .startsWith(u's', Qt::CaseInsensitive);
}

bool ReiniciaMariadb() {
    const QStringList comando = QProcess::splitCommand(
        qEnvironmentVariable("PDV_REINICIA_MARIADB", QStringLiteral("systemctl restart mariadb")));
    // The command is split by QProcess's shell-like rules; an empty value gives no command, and
    // the result is false.
    return !comando.isEmpty() && Roda(comando.first(), comando.mid(1)).ok;
}

}  // namespace TlsDoServidor
