#pragma once

#include "posprinter/portas/pos_device_class.h"

#include <QTcpSocket>

// A network printer: "TCP:host:port", port 9100 when absent.
class TPosDeviceTCP : public TPosDeviceClass {
public:
    using TPosDeviceClass::TPosDeviceClass;
    // Host and port of a "TCP:" name.
    static std::pair<QString, quint16> Endereco(const QString& porta);

    void Conectar(const QString& porta, int timeOutMs) override;
    void Desconectar(bool ignorarErros) override;
    int BytesParaLer() override;
    void EnviaString(const QByteArray& bytes) override;
    QByteArray LeString(int timeOutMs, int numBytes, int terminador) override;
    void Limpar() override;

private:
    QTcpSocket socket_;
    int timeOutMs_ = 3000;
};
