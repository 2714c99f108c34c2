/*
 * Loads the database connection settings and the register's device and service options from a
 * settings file, then lets environment variables override the secret and connection fields.
 * leLiteral parses the file into lower-case "section/key" entries. Ler maps those entries onto
 * fields, keeping defaults where a value is missing or out of range, and records whether other
 * users may read the file. Problemas and AvisoPermissoes check the loaded values afterwards and
 * only return messages.
 */
#include "credenciais_banco.h"

#include "arquivos_conexao.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace {

// The settings file read literally: "[Secao]" headers and "Chave=valor" lines; a value is the
// rest of the line, trimmed ("," and ";" are part of it), quotes around it removed. Lines that
// begin with ";" or "#" are comments.
QHash<QString, QString> leLiteral(const QByteArray& texto) {
    QHash<QString, QString> valores;
    QString secao;
    // Lines split on LF; a CR left before it is removed by trimmed.
    for (const QByteArray& bruta : texto.split('\n')) {
        const QString linha = QString::fromUtf8(bruta).trimmed();
        if (linha.isEmpty() || linha.startsWith(u';') || linha.startsWith(u'#')) {
            continue;
        }
        if (linha.startsWith(u'[') && linha.endsWith(u']')) {
            // Section and key names are lower-cased so lookups ignore case; values keep their
            // case.
            secao = linha.mid(1, linha.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        // A line with no '=', or starting with one, is ignored.
        if (igual <= 0) {
            continue;
        }
        QString valor = linha.mid(igual + 1).trimmed();
        // Quotes are removed only as a pair around the whole value, so a lone quote stays.
        if (valor.size() >= 2 && valor.startsWith(u'"') && valor.endsWith(u'"')) {
            valor = valor.mid(1, valor.size() - 2);
        }
        // Keys before any section header get an empty section: "Porta=1" at the top becomes
        // "/porta", not "banco/porta".
        const QString chave = secao + u'/' + linha.left(igual).trimmed().toLower();
        // The first occurrence of a key wins, and later duplicates are ignored.
        if (!valores.contains(chave)) {
            valores.insert(chave, valor);
        }
    }
    return valores;
}

}  // namespace

QHash<QString, QString> CredenciaisBanco::Valores(const QByteArray& texto) {
    return leLiteral(texto);
}

CredenciaisBanco CredenciaisBanco::Ler(const QString& arquivo,
                                       const QProcessEnvironment& ambiente) {
    CredenciaisBanco c;
    // With no file path the defaults stand and only the environment applies.
    if (!arquivo.isEmpty()) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(ArquivosConexao::FalhaDeLeitura(f).toStdString());
        }
        const QHash<QString, QString> v = leLiteral(f.readAll());
        // A missing key keeps the default for Usuario and UrlCep; the plain string fields below
        // become empty.
        c.Usuario = v.value("banco/usuario", c.Usuario);
        bool ok = false;
        // A port that does not parse keeps the default; the environment and the 3306 fallback come
        // later.
        const int porta = v.value("banco/porta").toInt(&ok);
        if (ok) {
            c.Porta = porta;
        }
        c.SenhaA = v.value("banco/senhaa");
        c.SenhaB = v.value("banco/senhab");
        c.ChaveAES = v.value("banco/chaveaes");
        c.Socket = v.value("banco/socket");
        c.CA = v.value("banco/ca");
        if (const int t = v.value("banco/tempolimite").toInt(&ok); ok) {
            c.TempoLimite = t;
        }
        c.UrlCep = v.value("cep/url", c.UrlCep);
        // The copy age must be positive and the local-login days zero or more; other values keep
        // the defaults.
        if (const int h = v.value("contingencia/idademaximacopia").toInt(&ok); ok && h > 0) {
            c.IdadeMaximaCopia = h;
        }
        if (const int d = v.value("contingencia/diasloginlocal").toInt(&ok); ok && d >= 0) {
            c.DiasLoginLocal = d;
        }
        c.NumeroCaixa = v.value("caixa/numero");
        c.Cliente.Tela = v.value("cliente/tela");
        c.Cliente.Imagens = v.value("cliente/imagens");
        c.Visor.Porta = v.value("visor/porta");
        c.Visor.Parametros = v.value("visor/parametros");
        if (const int n = v.value("visor/colunas").toInt(&ok); ok && n > 0) {
            // Display columns are capped at 80 and lines at 4, and the scale time at 10000 ms.
            c.Visor.Colunas = std::min(n, 80);
        }
        if (const int n = v.value("visor/linhas").toInt(&ok); ok && n > 0) {
            c.Visor.Linhas = std::min(n, 4);
        }
        c.Balanca.Porta = v.value("balanca/porta");
        c.Balanca.Parametros = v.value("balanca/parametros");
        c.Balanca.Protocolo = v.value("balanca/protocolo");
        if (const int ms = v.value("balanca/tempo").toInt(&ok); ok && ms > 0) {
            c.Balanca.Tempo = std::min(ms, 10000);
        }
        c.Pix = {v.value("pix/urlapi"),      v.value("pix/urltoken"),
                 v.value("pix/clienteid"),   v.value("pix/clientesegredo"),
                 v.value("pix/certificado"), v.value("pix/chaveprivada"),
                 v.value("pix/ca")};
        // The panel accepts only ports 1 to 65535.
        if (const int porta = v.value("painel/porta").toInt(&ok);
            ok && porta > 0 && porta < 65536) {
            c.Painel.Porta = porta;
        }
        c.Painel.Endereco = v.value("painel/endereco");
        c.Painel.Usuario = v.value("painel/usuario");
        c.Painel.Senha = v.value("painel/senha");
        // Set when the others-read permission bit is on, for AvisoPermissoes.
        c.legivelPorOutros_ = f.permissions() & QFileDevice::ReadOther;
        c.arquivo_ = arquivo;
    }
    // A variable that is present overrides the field even when empty, clearing it.
    auto sobrepoe = [&ambiente](const char* variavel, QString& campo) {
        if (ambiente.contains(QLatin1String(variavel))) {
            campo = ambiente.value(QLatin1String(variavel));
        }
    };
    sobrepoe("PDV_DB_USER", c.Usuario);
    sobrepoe("PDV_DB_PASSWORD_A", c.SenhaA);
    sobrepoe("PDV_DB_PASSWORD_B", c.SenhaB);
    sobrepoe("PDV_DB_AES_KEY", c.ChaveAES);
    sobrepoe("PDV_DB_SOCKET", c.Socket);
    sobrepoe("PDV_DB_CA", c.CA);
    sobrepoe("PDV_CEP_URL", c.UrlCep);
    sobrepoe("PDV_PIX_SECRET", c.Pix.ClienteSegredo);
    sobrepoe("PDV_PAINEL_PASSWORD", c.Painel.Senha);
    if (ambiente.contains(QStringLiteral("PDV_DB_PORT"))) {
        // toInt gives 0 for text that is not a number, and the next check turns that into 3306.
        c.Porta = ambiente.value(QStringLiteral("PDV_DB_PORT")).toInt();
    }
    if (c.Porta <= 0) {
        c.Porta = 3306;
    }
    if (ambiente.contains(QStringLiteral("PDV_DB_TIMEOUT"))) {
        c.TempoLimite = ambiente.value(QStringLiteral("PDV_DB_TIMEOUT")).toInt();
    }
    // A value of 0 or less becomes 5 seconds, then the value is held to 1 to 120: 300 gives 120.
    c.TempoLimite = std::clamp(c.TempoLimite <= 0 ? 5 : c.TempoLimite, 1, 120);
    return c;
}

QStringList CredenciaisBanco::Problemas() const {
    QStringList problemas;
    static const QRegularExpression quatroDigitos(QStringLiteral("^[0-9]{4}$"));
    // The key must be exactly four ASCII digits.
    if (!quatroDigitos.match(ChaveAES).hasMatch()) {
        problemas << QStringLiteral(
            "A chave AES (ChaveAES em pdv-lumira.conf) deve ter quatro "
            "dígitos: sem ela nenhum usuário de senha cifrada entra.");
    }
    // Leading zeros are allowed, then 1 to 999: "007" passes, "0" and "1000" do not. An empty
    // number is not checked.
    static const QRegularExpression numeroCaixa(QStringLiteral("^0*[1-9][0-9]{0,2}$"));
    if (!NumeroCaixa.isEmpty() && !numeroCaixa.match(NumeroCaixa).hasMatch()) {
        problemas << QStringLiteral(
                         "O número do caixa (Numero em [Caixa] de pdv-lumira.conf) deve ser de 1 "
                         "a 999, e não \"%1\".")
                         .arg(NumeroCaixa);
    }
    // A ';' is refused in the socket and CA paths.
    if (Socket.contains(u';')) {
        problemas << QStringLiteral(
            "O caminho do socket (Socket em pdv-lumira.conf) não pode "
            "conter \";\".");
    }
    if (CA.contains(u';')) {
        problemas << QStringLiteral(
            "O caminho da autoridade certificadora (CA em pdv-lumira.conf) não pode conter "
            "\";\".");
    } else if (!CA.isEmpty() && !QFile(CA).open(QIODevice::ReadOnly)) {
        // Readability is tested by opening the file, and only when the path has no ';'.
        problemas << QStringLiteral(
                         "A autoridade certificadora da loja (CA em pdv-lumira.conf) não pode "
                         "ser lida em %1: copie-a do servidor de dados (pdv-lumira-banco --tls).")
                         .arg(CA);
    }
    return problemas;
}

QString CredenciaisBanco::AvisoPermissoes() const {
    // No warning when other users cannot read the file.
    if (!legivelPorOutros_) {
        return {};
    }
    return QStringLiteral(
               "O arquivo %1 guarda a senha do banco e pode ser lido por outros "
               "usuários. Restrinja-o ao grupo dos caixas: chown root:pdv-lumira %1; "
               "chmod 0640 %1")
        .arg(arquivo_);
}
