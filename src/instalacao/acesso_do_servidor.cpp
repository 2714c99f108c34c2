/*
 * Takes the shop's database access from a copy of the server's settings file into this register's
 * own. Traz checks both files and, when the copy names an authority, installs the ca.pem found
 * beside it. Junta then writes each shared [Banco] key of the copy over the local text, and
 * Substitui replaces the local file whole. Every other key and section of the local file passes
 * through untouched.
 */
#include "acesso_do_servidor.h"

#include "arquivos_da_loja.h"
#include "erro_instalacao.h"
#include "registro/credenciais_banco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace AcessoDoServidor {

namespace {

// The keys every register of a shop shares; the rest of [Banco] (Socket, TempoLimite) and every
// other section are the machine's.
const QStringList& chavesDaLoja() {
    // Junta writes and lists the keys in this order: a copy without SenhaB, Porta and CA gives
    // `tomadas` as "Usuario, SenhaA, ChaveAES".
    static const QStringList chaves{QStringLiteral("Usuario"), QStringLiteral("SenhaA"),
                                    QStringLiteral("SenhaB"),  QStringLiteral("ChaveAES"),
                                    QStringLiteral("Porta"),   QStringLiteral("CA")};
    return chaves;
}

// The [Banco] values of a settings file's text, by key in lower case, as the register reads them.
QHash<QString, QString> valoresDoBanco(const QString& texto) {
    QHash<QString, QString> valores;
    const QHash<QString, QString> todos = CredenciaisBanco::Valores(texto.toUtf8());
    for (auto it = todos.cbegin(); it != todos.cend(); ++it) {
        // Only the [Banco] entries are kept, each without the six characters of "banco/":
        // "banco/senhaa" becomes "senhaa", the lower-case form that Junta and Traz look up.
        if (it.key().startsWith(QLatin1String("banco/"))) {
            valores.insert(it.key().mid(6), it.value());
        }
    }
    return valores;
}

QString leTexto(const QString& caminho) {
    QFile f(caminho);
    // A missing or unreadable file stops the run. A readable one is taken as UTF-8.
    if (!f.open(QIODevice::ReadOnly)) {
        throw ErroInstalacao(QStringLiteral("não foi possível ler %1.").arg(caminho));
    }
    return QString::fromUtf8(f.readAll());
}

}  // namespace

QString Junta(const QString& local, const QString& doServidor, QStringList* tomadas) {
    const QHash<QString, QString> doBanco = valoresDoBanco(doServidor);
    QString texto = local;
    for (const QString& chave : chavesDaLoja()) {
        // The lookup is in lower case, as the keys of valoresDoBanco are. A shared key the copy
        // lacks is skipped, so any local value for it stays.
        const auto valor = doBanco.constFind(chave.toLower());
        if (valor == doBanco.cend()) {
            continue;
        }
        // Each key is applied to the text built so far, replacing the local line or adding it to
        // [Banco].
        texto = ArquivosDaLoja::TrocaConf(texto, chave, *valor);
        if (tomadas) {
            *tomadas << chave;
        }
    }
    return texto;
}

QStringList Traz(const QString& arquivoDoServidor, const QString& config) {
    const QString conf = config + QStringLiteral("/pdv-lumira.conf");
    // Resolved paths are compared, so this machine's own file is refused even when reached through
    // a link or a relative path. Both checks come before anything is read or written.
    if (QFileInfo(arquivoDoServidor).canonicalFilePath() == QFileInfo(conf).canonicalFilePath()) {
        throw ErroInstalacao(
            QStringLiteral("%1 é o arquivo desta máquina: dê o caminho da cópia que veio do "
                           "servidor.")
                .arg(arquivoDoServidor));
    }
    if (!QFileInfo(conf).isFile()) {
        throw ErroInstalacao(
            QStringLiteral("%1 não existe: instale o pacote do PDV LUMIRA nesta máquina antes.")
                .arg(conf));
    }
    const QString doServidor = leTexto(arquivoDoServidor);
    const QHash<QString, QString> doBanco = valoresDoBanco(doServidor);
    // A copy without the AES key or the account's first password cannot give a register its way
    // in, so the run stops here.
    if (doBanco.value(QStringLiteral("chaveaes")).isEmpty() ||
        doBanco.value(QStringLiteral("senhaa")).isEmpty()) {
        throw ErroInstalacao(
            QStringLiteral("%1 não tem o acesso da loja (SenhaA e ChaveAES em [Banco]): copie o "
                           "pdv-lumira.conf do servidor depois de rodar pdv-lumira-banco nele.")
                .arg(arquivoDoServidor));
    }
    QStringList feito;
    QString caInstalada;
    // The authority first: a register given CA= without the file would refuse every connection.
    const QString ca = doBanco.value(QStringLiteral("ca"));
    if (!ca.isEmpty()) {
        const QString aoLado =
            QFileInfo(arquivoDoServidor).absolutePath() + QStringLiteral("/tls/ca.pem");
        const QString destino = config + QStringLiteral("/tls/ca.pem");
        // Only a regular file beside the copy is installed, never a link. With no such file, a CA
        // path that already exists on this machine is accepted, and the copy's CA value is then
        // written as it is.
        if (QFileInfo(aoLado).isFile() && !QFileInfo(aoLado).isSymLink()) {
            QDir().mkpath(config + QStringLiteral("/tls"));
            // The folder gets mode 0755 so that others can traverse it and read ca.pem, which
            // Substitui writes as 0644 when it is new.
            QFile(config + QStringLiteral("/tls"))
                .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                QFileDevice::ExeOther);
            ArquivosDaLoja::Substitui(destino, leTexto(aoLado).toUtf8(), 0644);
            caInstalada = destino;
            feito << QStringLiteral("%1: a autoridade da loja.").arg(destino);
        } else if (!QFileInfo::exists(ca)) {
            throw ErroInstalacao(
                QStringLiteral("o servidor usa TLS (CA=%1), mas a autoridade da loja não veio "
                               "junto: copie também o tls/ca.pem do servidor.")
                    .arg(ca));
        }
    }
    QStringList tomadas;
    QString junto = Junta(leTexto(conf), doServidor, &tomadas);
    if (!caInstalada.isEmpty()) {
        // Where this machine keeps it, whatever folder the server's file named.
        junto = ArquivosDaLoja::TrocaConf(junto, QStringLiteral("CA"), caInstalada);
    }
    // Substitui keeps the existing file's owner and mode (0640 applies only to a new file). It
    // returns false when the merged text is already byte for byte what the file holds.
    if (ArquivosDaLoja::Substitui(conf, junto.toUtf8(), 0640)) {
        feito << QStringLiteral(
                     "%1: %2 do servidor gravados; o número do caixa e os aparelhos "
                     "desta máquina mantidos.")
                     .arg(conf, tomadas.join(QStringLiteral(", ")));
    } else {
        feito << QStringLiteral("%1: já tinha o acesso do servidor; não foi alterado.").arg(conf);
    }
    return feito;
}

}  // namespace AcessoDoServidor
