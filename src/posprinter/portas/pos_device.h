#pragma once

#include "posprinter/portas/pos_device_class.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The printer's port: builds the kind of port its name says, opens, writes and reads it.
// Linux names: COMn is /dev/ttyS(n-1) (the same port), /dev/tty* names a serial port directly
// (USB adapters /dev/ttyUSB*, /dev/ttyACM*; also Bluetooth /dev/rfcomm* and pseudo-terminals
// /dev/pts/*), LPTn is /dev/lp(n-1), /dev/usb/lp* a USB printer, RAW:queue a CUPS queue in raw
// mode.
class TPosDevice : public TPosConfigDispositivo {
public:
    TPosDevice();
    ~TPosDevice();

    QString Porta() const { return porta_; }
    void SetPorta(const QString& porta);
    void SetDeviceType(TPosDeviceType tipo);
    bool Ativo() const { return ativo_; }

    int TimeOutMilissegundos() const { return timeOutMs_; }
    void SetTimeOutMilissegundos(int ms) { timeOutMs_ = ms; }
    int TimeOut() const { return std::max(1, timeOutMs_ / 1000); }
    void SetTimeOut(int segundos) { timeOutMs_ = std::max(1, segundos) * 1000; }

    void SetBaud(int baud);
    void SetData(int bits);
    void SetParity(TPosSerialParity p);
    void SetStop(TPosSerialStop s);
    void SetHandShake(TPosHandShake h);
    void SetSoftFlow(bool ligado);
    void SetHardFlow(bool ligado);

    QString ParamsString() const;
    void SetParamsString(const QString& texto);
    // Every serial item whatever its value (the activation log); OnlyException is accepted for
    // the callers' sake and changes nothing.
    QString DeviceToString(bool somenteExcecao = false) const;

    void Ativar();
    void Desativar();
    void EnviaString(const QByteArray& bytes);
    void EnviaByte(uint8_t byte) { EnviaString(QByteArray(1, static_cast<char>(byte))); }
    QByteArray LeString(int timeOutMs = 0, int numBytes = 0, int terminador = -1);
    uint8_t LeByte(int timeOutMs = 0);
    void Limpar();
    int BytesParaLer();
    bool EmLinha(int timeOutMs = 0);

    // Ports of the machine, appended to the list.
    static void AcharPortasSeriais(QStringList& lista, int ultimaPorta = 64);
    static void AcharPortasUSB(QStringList& lista);
    static void AcharPortasRAW(QStringList& lista);
    static void AcharPortas(QStringList& lista);

    // The kind (0 other, 1 POS printer, 2 label printer, 3 fiscal) and protocol (a printer
    // model's ordinal) of the USB device behind a serial or USB port; unchanged otherwise.
    void DetectarTipoEProtocoloDispositivoUSB(int& tipoHardware, int& protocoloPos);

    static TPosDeviceType DeduzirTipoPorta(const QString& porta);
    // The installed print queues (CUPS); replaceable for tests.
    static std::function<QStringList()> ImpressorasInstaladas;

private:
    int tempoLimite(int timeOutMs) const { return timeOutMs < 1 ? timeOutMs_ : timeOutMs; }
    TPosDeviceClass& porta();

    QString porta_;
    bool ativo_ = false;
    int timeOutMs_ = 3000;
    std::unique_ptr<TPosDeviceClass> classe_;
    TPosDeviceType tipoClasse_ = TPosDeviceType::dtNenhum;
};
