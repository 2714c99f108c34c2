/*
 * Builds the database credentials from an optional INI file, then the process environment: keys of
 * the file's Banco group (and CEP/Url) replace the defaults, each PDV_ variable that is set
 * replaces its field, and a port left at zero or below becomes 3306.
 */
#include "credenciais_banco.h"

#include <QFile>
#include <QSettings>
#include <stdexcept>

CredenciaisBanco CredenciaisBanco::Ler(const QString& arquivo,
                                       const QProcessEnvironment& ambiente) {
    CredenciaisBanco c;
    if (!arquivo.isEmpty()) {
        QFile teste(arquivo);
        // The file is opened once only as a test, so an unreadable file throws with the system's
        // reason instead of being read as if it were empty.
        if (!teste.open(QIODevice::ReadOnly)) {
            throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                         .arg(arquivo, teste.errorString())
                                         .toStdString());
        }
        QSettings ini(arquivo, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Banco"));
        c.Usuario = ini.value(QStringLiteral("Usuario"), c.Usuario).toString();
        c.Porta = ini.value(QStringLiteral("Porta"), c.Porta).toInt();
        c.SenhaA = ini.value(QStringLiteral("SenhaA")).toString();
        c.SenhaB = ini.value(QStringLiteral("SenhaB")).toString();
        c.ChaveAES = ini.value(QStringLiteral("ChaveAES")).toString();
        c.Socket = ini.value(QStringLiteral("Socket")).toString();
        ini.endGroup();
        c.UrlCep = ini.value(QStringLiteral("CEP/Url"), c.UrlCep).toString();
    }
    auto sobrepoe = [&ambiente](const char* variavel, QString& campo) {
        // A variable that is set but empty still replaces the field, which clears it.
        if (ambiente.contains(QLatin1String(variavel))) {
            campo = ambiente.value(QLatin1String(variavel));
        }
    };
    sobrepoe("PDV_DB_USER", c.Usuario);
    sobrepoe("PDV_DB_PASSWORD_A", c.SenhaA);
    sobrepoe("PDV_DB_PASSWORD_B", c.SenhaB);
    sobrepoe("PDV_DB_AES_KEY", c.ChaveAES);
    sobrepoe("PDV_DB_SOCKET", c.Socket);
    sobrepoe("PDV_CEP_URL", c.UrlCep);
    if (ambiente.contains(QStringLiteral("PDV_DB_PORT"))) {
        c.Porta = ambiente.value(QStringLiteral("PDV_DB_PORT")).toInt();
    }
    // A port that is not a number reads as 0 through toInt, so PDV_DB_PORT=abc ends as 3306.
    if (c.Porta <= 0) {
        c.Porta = 3306;
    }
    return c;
}
