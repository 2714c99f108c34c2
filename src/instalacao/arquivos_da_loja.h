#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The workstation's files that pdv-lumira-banco reads and writes: sys.txt and banco.txt (a value
// on their first line) and the [Banco] section of pdv-lumira.conf.
namespace ArquivosDaLoja {

// The first line of `caminho`, trimmed; empty when it cannot be read.
QString PrimeiraLinha(const QString& caminho);
// Every line of `caminho` that is not blank, trimmed; none when it cannot be read.
QStringList Linhas(const QString& caminho);
// sys.txt's lines once it names `servidor`, the server the register reaches: `servidor` alone,
// unless it is a node of a cluster (`noCluster`), whose list of nodes keeps every node,
// `servidor` put first when missing (in place of a first line that names this machine as
// `servidor` does too). Other servers' lines never stay beside a server alone: the register
// would sell into another database whenever it did not answer.
QStringList SysComOServidor(const QStringList& linhas, const QString& servidor, bool noCluster);
// `texto` (a settings file) with Chave=valor in its section `secao`: the key's line replaced (the
// first; later ones of the same key dropped), or added at the section's end (the section too,
// when missing). Every other line is kept as it is; keys and sections compare without case.
QString TrocaConf(const QString& texto, const QString& chave, const QString& valor,
                  const QString& secao = QStringLiteral("Banco"));
// Puts `conteudo` in `caminho`: written beside it, on the disk, with the old file's owner, group
// and mode (new: `modoNovo`), then renamed over it, so that a full disk or a kill leaves the old
// file whole. False (nothing done) when the file already holds it. Throws ErroInstalacao.
bool Substitui(const QString& caminho, const QByteArray& conteudo, int modoNovo = 0600);

}  // namespace ArquivosDaLoja
