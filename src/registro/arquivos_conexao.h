#pragma once

#include <QString>
#include <QStringList>

class QFile;

// Where the register finds its local configuration: beside the program file, else in the
// workstation's configuration folder (/etc/pdv-lumira, or the folder named by PDV_CONFIG_DIR).
class ArquivosConexao {
public:
    ArquivosConexao(QString pastaPrograma, QString pastaReserva);

    // The configuration folder used when a file is not beside the program.
    static QString PastaReservaPadrao();

    // sys.txt (server name) and banco.txt (database name), each looked up on its own: the file
    // beside the program, else the one in the reserve folder; empty when neither exists.
    QString ArquivoServidor() const { return localiza(QStringLiteral("sys.txt")); }
    QString ArquivoBanco() const { return localiza(QStringLiteral("banco.txt")); }
    QString ArquivoCredenciais() const { return localiza(QStringLiteral("pdv-lumira.conf")); }

    // The first line of a text file, unchanged (trailing blanks kept, only the line end dropped);
    // empty for an empty file. Throws std::runtime_error when the file cannot be read.
    static QString PrimeiraLinha(const QString& arquivo);
    // The servers of sys.txt: the first line, then every further line that is not blank (the
    // other nodes of a cluster, tried in order when the one in use does not answer).
    static QStringList Servidores(const QString& arquivo);
    // "Não foi possível ler o arquivo ...", with what to do when this account may not read it.
    static QString FalhaDeLeitura(const QFile& arquivo);

private:
    QString localiza(const QString& nome) const;
    QString pastaPrograma_;
    QString pastaReserva_;
};
