/*
 * Translates Qt socket errors, Qt serial port errors and errno values into Portuguese messages for
 * the operator. Known codes get a message naming the likely cause. Any other code falls to a
 * generic message that keeps its number, so it can still be looked up.
 */
#include "erro_da_porta.h"

#include <cerrno>

QString ErroDeRede(QAbstractSocket::SocketError erro) {
    switch (erro) {
        case QAbstractSocket::ConnectionRefusedError:
            return QStringLiteral("conexão recusada (impressora desligada ou fora da rede)");
        case QAbstractSocket::SocketTimeoutError:
            return QStringLiteral("sem resposta (impressora desligada ou fora da rede)");
        case QAbstractSocket::HostNotFoundError:
            return QStringLiteral("endereço não encontrado na rede");
        case QAbstractSocket::RemoteHostClosedError:
            return QStringLiteral("a impressora encerrou a conexão");
        case QAbstractSocket::NetworkError:
            return QStringLiteral("rede indisponível (cabo ou Wi-Fi)");
        case QAbstractSocket::SocketAccessError:
            return QStringLiteral("sem permissão de acesso à rede");
        default:
            // The enum value is printed as an integer, e.g. an unlisted error 7 reads "falha de
            // rede (código 7)".
            return QStringLiteral("falha de rede (código %1)").arg(static_cast<int>(erro));
    }
}

QString ErroDaPortaSerial(QSerialPort::SerialPortError erro) {
    switch (erro) {
        case QSerialPort::DeviceNotFoundError:
            return QStringLiteral("porta não encontrada");
        case QSerialPort::PermissionError:
            return QStringLiteral("sem permissão de acesso, ou em uso por outro programa");
        case QSerialPort::OpenError:
            return QStringLiteral("a porta já está aberta");
        case QSerialPort::ResourceError:
            return QStringLiteral(
                "a porta deixou de responder (cabo solto ou impressora desligada)");
        case QSerialPort::TimeoutError:
            return QStringLiteral("tempo esgotado");
        default:
            // Unlisted serial errors keep their integer code in the same way.
            return QStringLiteral("falha da porta serial (código %1)").arg(static_cast<int>(erro));
    }
}

QString ErroDoSistema(int numero) {
    switch (numero) {
        // ENOENT, ENODEV and ENXIO share one message, since each reads as the printer being
        // absent.
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return QStringLiteral(
                "dispositivo não encontrado (impressora desligada ou "
                "desconectada)");
        case EACCES:
        // EACCES and EPERM both read as missing permission.
        case EPERM:
            return QStringLiteral("sem permissão de acesso ao dispositivo");
        case EBUSY:
            return QStringLiteral("dispositivo em uso por outro programa");
        case EIO:
            return QStringLiteral("falha de comunicação (impressora desligada ou cabo solto)");
        case ETIMEDOUT:
            return QStringLiteral("tempo esgotado");
        case ENOSPC:
            return QStringLiteral("disco cheio");
        case EROFS:
            return QStringLiteral("disco somente para leitura");
        default:
            // Unknown errno values keep their number in the text.
            return QStringLiteral("erro %1 do sistema").arg(numero);
    }
}
