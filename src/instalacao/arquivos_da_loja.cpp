/*
 * Reads and rewrites the register's small settings files: a first-line reader, a line-list reader,
 * the choice of sys.txt lines, a line editor for sectioned key=value text, and an atomic, durable
 * file replacement. TrocaConf only edits text, so a caller can chain several edits and have a
 * single Substitui write the result.
 */
#include "arquivos_da_loja.h"

#include "erro_instalacao.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace ArquivosDaLoja {

namespace {

// The section a "[...]" line opens, in lower case without spaces; empty for another line.
QString secaoDe(const QString& linha) {
    // A line counts as a header when it starts with '[' after any spaces. Every bracket and space
    // is then dropped, so "[ Banco ]" gives "banco".
    if (!linha.trimmed().startsWith(u'[')) {
        return {};
    }
    QString s = linha.toLower();
    s.remove(u'[').remove(u']');
    return s.simplified().remove(u' ');
}

bool sincroniza(const QString& caminho) {
    // This is called on a folder: fsync on the folder's descriptor makes a rename done inside it
    // reach the disk.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

QString PrimeiraLinha(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    // readLine keeps the line end; trimmed drops it, and the '\r' of a CRLF file is removed as
    // well.
    return QString::fromUtf8(f.readLine()).remove(u'\r').trimmed();
}

QStringList Linhas(const QString& caminho) {
    QFile arquivo(caminho);
    QStringList linhas;
    if (!arquivo.open(QIODevice::ReadOnly)) {
        return linhas;
    }
    for (const QString& linha : QString::fromUtf8(arquivo.readAll()).split(u'\n')) {
        if (!linha.trimmed().isEmpty()) {
            linhas << linha.trimmed();
        }
    }
    return linhas;
}

QStringList SysComOServidor(const QStringList& linhas, const QString& servidor, bool noCluster) {
    // Outside a cluster, or with at most one line, the result is the server alone: ["a","b"] with
    // "c" gives ["c"].
    if (!noCluster || linhas.size() <= 1) {
        return {servidor};
    }
    if (linhas.contains(servidor)) {
        return linhas;
    }
    auto destaMaquina = [](const QString& nome) {
        return nome == QLatin1String("localhost") || nome == QLatin1String("127.0.0.1") ||
               nome == QLatin1String("::1");
    };
    QStringList novas = linhas;
    if (destaMaquina(novas.first()) && destaMaquina(servidor)) {
        novas.first() = servidor;
    } else {
        novas.prepend(servidor);
    }
    return novas;
}

QString TrocaConf(const QString& texto, const QString& chave, const QString& valor,
                  const QString& secaoDaChave) {
    const QString alvo = secaoDaChave.toLower();
    // An empty text gives no lines rather than one empty line. A final '\n' is dropped so that the
    // join below adds no blank line, and the result always ends in exactly one '\n'.
    QStringList linhas = texto.isEmpty() ? QStringList() : texto.split(u'\n');
    if (texto.endsWith(u'\n')) {
        linhas.removeLast();
    }
    const QString nova = chave + u'=' + valor;
    QStringList saida;
    QString secao;
    bool feito = false;
    for (const QString& linha : linhas) {
        const QString outra = secaoDe(linha);
        if (!outra.isEmpty()) {
            // Reaching the next header while still in the target section, with no match yet, means
            // the key is missing there. It is added at that section's end, before the new header.
            if (secao == alvo && !feito) {
                saida << nova;
                feito = true;
            }
            secao = outra;
            saida << linha;
            continue;
        }
        const QString aparada = linha.trimmed();
        // Comment lines are kept even when they name the key. A line matches only when its text
        // before the first '=' (which must not be at position 0) equals the key with spaces
        // removed, in any case: " usuario =x" matches "Usuario".
        if (secao == alvo && !aparada.startsWith(u';') && !aparada.startsWith(u'#')) {
            const qsizetype igual = linha.indexOf(u'=');
            if (igual > 0 && linha.left(igual).simplified().remove(u' ').compare(
                                 chave, Qt::CaseInsensitive) == 0) {
                if (!feito) {
                    saida << nova;
                }
                feito = true;
                continue;
            }
        }
        saida << linha;
    }
    // If the key is still unplaced, either the text ended inside the target section and the line
    // is appended, or the section was absent and is appended with the case the caller gave it.
    if (!feito) {
        if (secao != alvo) {
            saida << u'[' + secaoDaChave + u']';
        }
        saida << nova;
    }
    return saida.join(u'\n') + u'\n';
}

bool Substitui(const QString& caminho, const QByteArray& conteudo, int modoNovo) {
    QFile antigo(caminho);
    // A missing or unreadable old file is not an error here; it only means the content differs.
    if (antigo.open(QIODevice::ReadOnly) && antigo.readAll() == conteudo) {
        return false;
    }
    antigo.close();
    const QByteArray destino = QFile::encodeName(caminho);
    // The temporary file sits in the same folder, so rename replaces the target in a single step
    // on the same file system.
    QByteArray modelo = destino + ".XXXXXX";
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) {
        throw ErroInstalacao(QStringLiteral("não foi possível criar um arquivo temporário em %1.")
                                 .arg(QFileInfo(caminho).absolutePath()));
    }
    struct stat dados {};
    const bool existia = ::stat(destino.constData(), &dados) == 0;
    bool ok = ::write(fd, conteudo.constData(), conteudo.size()) == conteudo.size();
    // The old file's mode bits are kept, including setuid, setgid and sticky. A refused chown
    // fails the write only when running as root, because other users cannot give a file away.
    ok = ok && ::fchmod(fd, existia ? (dados.st_mode & 07777) : modoNovo) == 0;
    if (ok && existia) {
        ok = ::fchown(fd, dados.st_uid, dados.st_gid) == 0 || ::geteuid() != 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(modelo.constData(), destino.constData()) != 0) {
        ::unlink(modelo.constData());
        throw ErroInstalacao(QStringLiteral("não foi possível gravar %1.").arg(caminho));
    }
    // A failure to sync the folder is ignored, since the new content is already in place.
    sincroniza(QFileInfo(caminho).absolutePath());
    return true;
}

}  // namespace ArquivosDaLoja
