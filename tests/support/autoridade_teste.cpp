#include "autoridade_teste.h"

#include <QFile>
#include <QProcess>

namespace {

bool openssl(const QString& pasta, const QStringList& argumentos) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(QStringLiteral("openssl"), argumentos);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

bool CriaAutoridadeEServidor(const QString& pasta, const QString& nome) {
    QFile extensoes(pasta + "/servidor.ext");
    if (!extensoes.open(QIODevice::WriteOnly)) {
        return false;
    }
    extensoes.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    extensoes.close();
    const QStringList chaveEc{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes"};
    return openssl(pasta, QStringList{"req", "-x509"} + chaveEc +
                              QStringList{"-days", "30", "-subj", "/CN=" + nome, "-keyout",
                                          "ca.key", "-out", "ca.pem"}) &&
           openssl(pasta, QStringList{"req"} + chaveEc +
                              QStringList{"-subj", "/CN=127.0.0.1", "-keyout", "servidor.key",
                                          "-out", "servidor.csr"}) &&
           openssl(pasta, {"x509", "-req", "-in", "servidor.csr", "-CA", "ca.pem", "-CAkey",
                           "ca.key", "-CAcreateserial", "-days", "30", "-extfile", "servidor.ext",
                           "-out", "servidor.pem"});
}
