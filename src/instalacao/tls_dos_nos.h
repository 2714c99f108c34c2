#pragma once

#include <QString>
#include <QStringList>

// The shop's TLS on every node of a cluster. The machine with the shop's authority (where --tls
// ran first) makes each other node's certificate; the technician takes it to that node, whose
// MariaDB is set up with it there; and the register's accounts, which reach every node through
// the cluster, require TLS only once every node serves it.
namespace TlsDosNos {

// --tls-no NOMES: the certificate of the node called `nomes` (its names and addresses as the
// registers reach it, separated by commas) by the authority in `config`/tls, with the authority's
// certificate beside it, in a folder of its own (returned). Throws ErroInstalacao.
QString PreparaParaNo(const QString& config, const QString& nomes);
// --tls-instala PASTA: what PreparaParaNo wrote, checked and put on this machine's MariaDB, which
// restarts when `reiniciar` or the technician says so. The lines say what was done. Throws
// ErroInstalacao.
QStringList InstalaNesteNo(const QString& pasta, bool reiniciar);
// Those of `nos` (HOST, or HOST:PORT; `porta` otherwise) that do not answer with TLS that the
// authority `ca` checks, for the name the register reaches them by, each with why.
QStringList SemTls(const QStringList& nos, int porta, const QString& ca);

}  // namespace TlsDosNos
