/*
 * Builds a test certificate authority and server certificates by running openssl in a given
 * folder. The authority's ca.pem and ca.key are made first, then each server certificate is
 * requested and signed with that key, so CriaServidorDaAutoridade needs an existing authority
 * folder.
 */
#include "autoridade_teste.h"

#include <QFile>
#include <QProcess>

namespace {

bool openssl(const QString& pasta, const QStringList& argumentos) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(QStringLiteral("openssl"), argumentos);
    // False on a timeout after 30 seconds, on a crash, or on a nonzero exit code.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A P-256 elliptic-curve key; -nodes writes it unencrypted, so no passphrase prompt stops openssl.
const QStringList kChaveEc{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

}  // namespace

bool CriaAutoridadeEServidor(const QString& pasta, const QString& nome) {
    return openssl(pasta, QStringList{"req", "-x509"} + kChaveEc +
                              QStringList{"-days", "30", "-subj", "/CN=" + nome, "-keyout",
                                          "ca.key", "-out", "ca.pem"}) &&
           CriaServidorDaAutoridade(pasta, pasta, "IP:127.0.0.1,DNS:localhost");
}

bool CriaServidorDaAutoridade(const QString& pastaAutoridade, const QString& pastaServidor,
                              const QString& nomes) {
    QFile extensoes(pastaServidor + "/servidor.ext");
    if (!extensoes.open(QIODevice::WriteOnly)) {
        return false;
    }
    extensoes.write("subjectAltName=" + nomes.toUtf8() + '\n');
    extensoes.close();
    const QString ca = pastaAutoridade + "/ca.pem";
    // The comma operator drops remove's result, so only the copy decides. The old ca.pem is
    // removed first because QFile::copy does not overwrite an existing file.
    if (pastaServidor != pastaAutoridade &&
        !(QFile::remove(pastaServidor + "/ca.pem"), QFile::copy(ca, pastaServidor + "/ca.pem"))) {
        return false;
    }
    // A key and signing request first, then the authority signs it with the SAN extension file.
    // -CAserial keeps the serial file in the server's folder.
    return openssl(pastaServidor, QStringList{"req"} + kChaveEc +
                                      QStringList{"-subj", "/CN=servidor", "-keyout",
                                                  "servidor.key", "-out", "servidor.csr"}) &&
           openssl(pastaServidor, {"x509", "-req", "-in", "servidor.csr", "-CA", ca, "-CAkey",
                                   pastaAutoridade + "/ca.key", "-CAcreateserial", "-CAserial",
                                   pastaServidor + "/ca.srl", "-days", "30", "-extfile",
                                   "servidor.ext", "-out", "servidor.pem"});
}
