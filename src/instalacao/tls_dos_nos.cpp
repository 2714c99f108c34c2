/*
 * Carries the shop's TLS from the machine that holds its authority to the other nodes of the
 * cluster, using TlsDoServidor's helpers. PreparaParaNo issues a node's certificate and key into
 * config/tls/nos/<first name>, with a copy of ca.pem beside them. The technician takes that folder
 * to the node. There InstalaNesteNo checks its three files, hands them to ColocaNoMariadb and
 * restarts MariaDB only when allowed. SemTls then probes each node with a made-up account to find
 * those still without TLS.
 */
#include "tls_dos_nos.h"

#include "erro_instalacao.h"
#include "servidor/ligacao_servidor.h"
#include "tls_do_servidor.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// True only when openssl verify succeeds, that is when `certificado` chains to the authority in
// `ca`.
bool verifica(const QString& ca, const QString& certificado) {
    return TlsDoServidor::Roda(QStringLiteral("openssl"), {"verify", "-CAfile", ca, certificado})
        .ok;
}

// The public key of a certificate or a private key, to see that the two go together.
QString chavePublica(const QStringList& argumentos) {
    // Only standard output is kept, so a run that prints nothing yields an empty string.
    return TlsDoServidor::Roda(QStringLiteral("openssl"), argumentos).texto;
}

}  // namespace

namespace TlsDosNos {

QString PreparaParaNo(const QString& config, const QString& nomes) {
    const QString ca = config + QStringLiteral("/tls/ca.pem");
    const QString chaveCa = config + QStringLiteral("/tls/ca.key");
    if (!QFileInfo::exists(ca) || !QFileInfo::exists(chaveCa)) {
        throw ErroInstalacao(
            QStringLiteral("a autoridade da loja não está nesta máquina (%1 e ca.key): rode "
                           "--tls-no no nó onde rodou pdv-lumira-banco --tls. Nada foi alterado.")
                .arg(ca));
    }
    QStringList dns, enderecos;
    TlsDoServidor::SeparaNomes(nomes.split(u','), dns, enderecos);
    if (dns.isEmpty() && enderecos.isEmpty()) {
        throw ErroInstalacao(QStringLiteral("--tls-no precisa do nome ou do endereço do nó."));
    }
    const QString primeiro = dns.isEmpty() ? enderecos.first() : dns.first();
    const QString pasta = config + QStringLiteral("/tls/nos/") + primeiro;
    QDir().mkpath(pasta);
    // Both folders go to 0700 before FazCertificado writes the node's private key into the inner
    // one.
    TlsDoServidor::Modo(config + QStringLiteral("/tls/nos"), 0700);
    TlsDoServidor::Modo(pasta, 0700);
    TlsDoServidor::FazCertificado(pasta, ca, chaveCa, primeiro,
                                  TlsDoServidor::Alternativos(dns, enderecos));
    // QFile::copy does not overwrite, so the previous ca.pem is removed first.
    QFile::remove(pasta + QStringLiteral("/ca.pem"));
    if (!QFile::copy(ca, pasta + QStringLiteral("/ca.pem"))) {
        throw ErroInstalacao(QStringLiteral("não foi possível copiar %1 para %2.").arg(ca, pasta));
    }
    TlsDoServidor::Modo(pasta + QStringLiteral("/ca.pem"), 0644);
    return pasta;
}

QStringList InstalaNesteNo(const QString& pasta, bool reiniciar) {
    const QString ca = pasta + QStringLiteral("/ca.pem");
    const QString certificado = pasta + QStringLiteral("/servidor.pem");
    const QString chave = pasta + QStringLiteral("/servidor.key");
    // All three files are checked before ConfereMariadb and the openssl checks, so an incomplete
    // folder stops the run with nothing touched.
    for (const QString& arquivo : {ca, certificado, chave}) {
        if (!QFileInfo(arquivo).isFile()) {
            throw ErroInstalacao(QStringLiteral("%1 não existe: traga a pasta inteira que "
                                                "--tls-no escreveu. Nada foi alterado.")
                                     .arg(arquivo));
        }
    }
    const TlsDoServidor::Mariadb mariadb =
        TlsDoServidor::ConfereMariadb(QStringLiteral("--tls-instala"));
    if (!verifica(ca, certificado)) {
        throw ErroInstalacao(QStringLiteral("%1 não foi feito pela autoridade de %2. Nada foi "
                                            "alterado.")
                                 .arg(certificado, ca));
    }
    // The key belongs to the certificate when both give the same PEM public key. An empty result
    // is refused so that two runs that printed nothing never count as a match.
    const QString doCertificado = chavePublica({"x509", "-in", certificado, "-noout", "-pubkey"});
    if (doCertificado.isEmpty() ||
        doCertificado != chavePublica({"pkey", "-in", chave, "-pubout"})) {
        throw ErroInstalacao(
            QStringLiteral("%1 não é a chave de %2. Nada foi alterado.").arg(chave, certificado));
    }
    QStringList feito;
    const QString cnf = TlsDoServidor::ColocaNoMariadb(mariadb, ca, certificado, chave);
    feito << QStringLiteral("MariaDB: %1 aponta para os arquivos de %2.").arg(cnf, mariadb.pasta);
    // Here the settings file is already written, but MariaDB keeps its old TLS until it restarts.
    if (!TlsDoServidor::PodeReiniciar(reiniciar)) {
        feito << QStringLiteral(
            "MariaDB: reinicie-o para usar o TLS (systemctl restart "
            "mariadb).");
        return feito;
    }
    if (!TlsDoServidor::ReiniciaMariadb()) {
        throw ErroInstalacao(QStringLiteral("o MariaDB não reiniciou (systemctl status mariadb). "
                                            "%1 ficou gravado: corrija e rode o mesmo comando de "
                                            "novo.")
                                 .arg(cnf));
    }
    feito << QStringLiteral("MariaDB: reiniciado; ele volta ao cluster sozinho.");
    return feito;
}

QStringList SemTls(const QStringList& nos, int porta, const QString& ca) {
    // An account no server has: its refusal (1045) comes only after the TLS and the certificate
    // passed, and nothing of a real account crosses.
    const QString sonda = QStringLiteral("pdv-lumira-sonda-tls");
    // A fresh random password for each call: a 64-bit value written in base 36.
    const QString senha = QString::number(QRandomGenerator::system()->generate64(), 36);
    constexpr int kAcessoNegado = 1045;
    QStringList sem;
    for (const QString& no : nos) {
        LigacaoServidor::Destino destino;
        destino.Endereco(no, porta);
        destino.usuario = sonda;
        destino.senha = senha;
        destino.ca = ca;
        // The node's certificate must also name the host it is reached by, not merely be signed by
        // `ca`.
        destino.confereNome = true;
        destino.segundosParaConectar = 3;
        destino.segundosParaLerOuEscrever = 3;
        LigacaoServidor ligacao;
        if (ligacao.Abre(destino)) {
            ligacao.Fecha();
            continue;
        }
        // Any error but the account's refusal lists the node with the library's text, for example
        // a failed handshake, a certificate `ca` does not accept, or no answer within three
        // seconds.
        if (ligacao.UltimoErro().codigo != kAcessoNegado) {
            sem << QStringLiteral("%1 (%2)").arg(no.trimmed(), ligacao.UltimoErro().texto);
        }
    }
    return sem;
}

}  // namespace TlsDosNos
