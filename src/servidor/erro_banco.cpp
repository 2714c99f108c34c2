/*
 * Turns a server's error number and text into an ErroBanco whose message the register can show,
 * and keeps the server's text beside it for the log when the two differ. De picks the register's
 * words through EmPalavrasDoCaixa, names the missing column or table for 1054 and 1146, and falls
 * back to the server's own text for an unknown number. ParaLog and SemValores build the
 * technician's log line without quoted values. DeConexao sorts out the numbers that mean an
 * outage, and RecusaDaConta marks a refused account so that SemConexao treats it as one.
 */
#include "erro_banco.h"

#include <QRegularExpression>

#include <QSqlError>

ErroBanco ErroBanco::De(const QSqlError& erro) {
    // The native code is text. One that is not a number gives 0, which EmPalavrasDoCaixa does not
    // know, so a driver-only error keeps its own text as the message.
    return De(erro.nativeErrorCode().toInt(),
              erro.databaseText().isEmpty() ? erro.text() : erro.databaseText());
}

ErroBanco ErroBanco::De(int codigo, const QString& texto) {
    QString palavras = EmPalavrasDoCaixa(codigo);
    // A missing table or column is named, as the technician needs it.
    if (codigo == 1054 || codigo == 1146) {
        // The name is the text between the first two quotes, cut after its last dot: "Unknown
        // column 'v.desconto' in 'field list'" gives "v.desconto", then "desconto". A text with no
        // quote gives an empty name, and the generic sentence stays.
        QString nome = texto.section(u'\'', 1, 1);
        nome = nome.section(u'.', -1);
        if (!nome.isEmpty()) {
            palavras =
                codigo == 1054
                    ? QStringLiteral("O banco de dados não tem a coluna %1, que o caixa usa.")
                          .arg(nome)
                    : QStringLiteral("O banco de dados não tem a tabela %1, que o caixa usa.")
                          .arg(nome);
        }
    }
    if (palavras.isEmpty()) {
        // Not one of the server's English texts the register knows: a refusal the back office
        // raised in its own words (a trigger's SIGNAL), or the driver's.
        return ErroBanco(texto, codigo);
    }
    // A known number: the register's words become the message, and the server's text goes to
    // original_, which ParaLog appends.
    return ErroBanco(palavras, codigo, texto);
}

ErroBanco ErroBanco::RecusaDaConta(const QString& mensagem, const ErroBanco& recusa,
                                   bool exigeTls) {
    // The refused login's number and server text carry over. contaRecusada_ makes SemConexao true
    // even for 1045, which DeConexao does not list.
    ErroBanco erro(mensagem, recusa.Codigo(), recusa.Original());
    erro.contaRecusada_ = true;
    erro.exigeTls_ = exigeTls;
    return erro;
}

QString ErroBanco::ParaLog() const {
    QString linha = QStringLiteral("%1 (erro %2)").arg(SemValores(mensagem_)).arg(codigo_);
    // The server's text is added only when there is one and it is not already the message, as it
    // is for an unknown number from De.
    if (!original_.isEmpty() && original_ != mensagem_) {
        linha += QStringLiteral(" [servidor: %1]").arg(SemValores(original_));
    }
    return linha;
}

QString ErroBanco::SemValores(QString texto) {
    // A quote after a letter is an apostrophe ("Can't"), not the start of a value.
    static const QRegularExpression citado(
        QStringLiteral("(?<![A-Za-z])'[^']*'|(?<![A-Za-z])\"[^\"]*\""));
    // Takes texto by value and replaces in that copy: "Duplicate entry '123' for key 'cpf'"
    // becomes "Duplicate entry '?' for key '?'".
    return texto.replace(citado, QStringLiteral("'?'"));
}

// The empty default is what tells De that the number is unknown. The 1054 and 1146 entries are the
// sentences used when no name can be taken from the server's text.
QString ErroBanco::EmPalavrasDoCaixa(int codigo) {
    switch (codigo) {
        case 1044:
            return QStringLiteral("O usuário do caixa não tem acesso a este banco.");
        case 1045:
        case 1698:
            return QStringLiteral("O servidor de dados recusou o usuário e a senha do caixa.");
        case 1047:
            return QStringLiteral(
                "O servidor de dados ainda não está pronto (nó do cluster voltando).");
        case 1049:
            return QStringLiteral("O banco de dados não existe no servidor.");
        case 1053:
            return QStringLiteral("O servidor de dados está sendo desligado.");
        case 1054:
            return QStringLiteral("O banco de dados não tem uma coluna que o caixa usa.");
        case 1062:
            return QStringLiteral("O servidor de dados recusou um registro repetido.");
        case 1153:
            return QStringLiteral(
                "O comando é grande demais para o servidor de dados (um valor "
                "acima de max_allowed_packet).");
        case 1064:
            return QStringLiteral("O servidor de dados não entendeu o comando.");
        case 1142:
        case 1143:
            return QStringLiteral("O usuário do caixa não tem permissão para este comando.");
        case 1146:
            return QStringLiteral("O banco de dados não tem uma tabela que o caixa usa.");
        case 1205:
            return QStringLiteral(
                "Tempo de espera esgotado: outro caixa está usando o mesmo registro.");
        case 1213:
            return QStringLiteral("Conflito com outro caixa no mesmo registro.");
        case 1451:
        case 1452:
            return QStringLiteral("O registro está ligado a outro e não pode ser gravado assim.");
        case 1927:
            return QStringLiteral("O servidor de dados encerrou a conexão.");
        case 2002:
            return QStringLiteral(
                "Não foi possível conectar ao servidor de dados pelo socket local.");
        case 2003:
            return QStringLiteral(
                "Não foi possível conectar ao servidor de dados na porta indicada.");
        case 2005:
            return QStringLiteral("O nome do servidor de dados não foi encontrado na rede.");
        case 2006:
            return QStringLiteral("O servidor de dados encerrou a conexão.");
        case 2013:
        case 2055:
            return QStringLiteral("A conexão com o servidor de dados caiu durante o comando.");
        case 2026:
            return QStringLiteral("A conexão segura (TLS) com o servidor de dados falhou.");
        case 4031:
            return QStringLiteral("O servidor de dados encerrou a conexão parada.");
        default:
            return {};
    }
}

bool ErroBanco::DeConexao(int codigo) {
    switch (codigo) {
        case 1047:  // a cluster node not ready for work (rejoining the others)
        case 1053:  // server shutdown in progress
        case 1927:  // connection killed
        case 2002:  // local socket
        case 2003:  // TCP port
        case 2005:  // unknown host
        case 2006:  // server has gone away
        case 2013:  // lost connection during query
        case 2026:  // TLS
        case 2055:  // lost connection at a stage
        case 4031:  // idle client disconnected
            return true;
        default:
            return false;
    }
}
