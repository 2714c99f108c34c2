#pragma once

#include <sys/types.h>
#include <QString>
#include <QStringList>

// What the TLS of a shop's MariaDB server is made of on its machine, for pdv-lumira-banco: the
// programs it runs (openssl, the restart) and the server's files, written where only root and the
// server's group reach them.
namespace TlsDoServidor {

// Where this machine's MariaDB reads its settings and TLS files, and its account's group.
struct Mariadb {
    QString conf;   // its settings folder
    QString pasta;  // the folder of its TLS files
    gid_t grupo = 0;
};
// What writing the server's TLS needs of this machine (`opcao` asked for it), checked before
// anything changes: a run on the wrong machine (a workstation) or without openssl stops with
// nothing done. Throws ErroInstalacao.
Mariadb ConfereMariadb(const QString& opcao);
// The names and addresses asked for a certificate, each in `nomes` or `enderecos`: a name of
// letters, digits, dots and hyphens, an address of digits and dots (IPv4) or of hexadecimal
// digits, colons and dots (IPv6); anything else is refused (ErroInstalacao), so that nothing else
// reaches the certificate's request.
void SeparaNomes(const QStringList& pedidos, QStringList& nomes, QStringList& enderecos);
// `nomes` and `enderecos` as a certificate's alternative names (DNS:..., IP:...), once each.
QStringList Alternativos(const QStringList& nomes, const QStringList& enderecos);
// A server's certificate and key in `pasta` (servidor.pem, servidor.key), by the shop's
// authority `ca` (its key `chaveCa`) for `alternativos`, named `cn`; the one there is kept when
// the authority made it for the same names. True when made anew. Throws ErroInstalacao.
bool FazCertificado(const QString& pasta, const QString& ca, const QString& chaveCa,
                    const QString& cn, const QStringList& alternativos);
// `ca`, `certificado` and `chave` put where `mariadb`'s account reads them, and its settings file
// that points at them (returned). Throws ErroInstalacao.
QString ColocaNoMariadb(const Mariadb& mariadb, const QString& ca, const QString& certificado,
                        const QString& chave);
// Whether MariaDB may restart now: `jaAutorizado` (--reiniciar), or the technician says so.
bool PodeReiniciar(bool jaAutorizado);
// systemctl restart mariadb (PDV_REINICIA_MARIADB); false when it failed.
bool ReiniciaMariadb();

struct Saida {
    bool ok;
    QString texto;  // standard output
    QString erros;  // standard error
};
// `programa` with `argumentos`, waited for up to two minutes.
Saida Roda(const QString& programa, const QStringList& argumentos);
void Modo(const QString& caminho, mode_t m);
// The server's TLS folder, open: root's, of the server's group `grupo`, 0750, so that the
// server's account reads it and writes nothing in it. Throws ErroInstalacao (a link there too).
int AbrePastaDoServidor(const QString& pasta, gid_t grupo);
// `origem` copied to `nome` in the server's folder `pasta` (open as `pastaFd`), with mode `m`,
// root's and of the server's group, replacing what was there at once. Throws ErroInstalacao.
void Instala(const QString& origem, int pastaFd, const QString& pasta, const QString& nome,
             mode_t m, gid_t grupo);

}  // namespace TlsDoServidor
