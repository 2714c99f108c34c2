#pragma once

#include <QByteArray>
#include <QString>

enum class TPosDeviceType {
    dtNenhum,
    dtFile,
    dtSerial,
    dtParallel,
    dtTCP,
    dtRawPrinter,
    dtHook,
    dtUSB,
    dtBlueTooth,
};
QString NomeTipoDispositivo(TPosDeviceType tipo);

enum class TPosSerialParity { pNone, pOdd, pEven, pMark, pSpace };
enum class TPosSerialStop { s1, s1eMeio, s2 };
enum class TPosHandShake { hsNenhum, hsXON_XOFF, hsRTS_CTS, hsDTR_DSR };

// What a port reads of the device it serves: the kind of port, the serial parameters and the
// limits of writing. The device (TPosDevice) sets them.
class TPosConfigDispositivo {
public:
    TPosDeviceType DeviceType() const { return tipo_; }
    int Baud() const { return baud_; }
    int Data() const { return data_; }
    TPosSerialParity Parity() const { return paridade_; }
    TPosSerialStop Stop() const { return stop_; }
    TPosHandShake HandShake() const { return handShake_; }
    bool SoftFlow() const { return handShake_ == TPosHandShake::hsXON_XOFF; }
    bool HardFlow() const { return handShake_ == TPosHandShake::hsRTS_CTS; }
    int MaxBandwidth = 0;
    int SendBytesCount = 0;
    int SendBytesInterval = 0;
    QString NomeDocumento;

    bool IsSerialPort() const { return tipo_ == TPosDeviceType::dtSerial; }
    bool IsParallelPort() const { return tipo_ == TPosDeviceType::dtParallel; }
    bool IsTCPPort() const { return tipo_ == TPosDeviceType::dtTCP; }
    bool IsRawPort() const { return tipo_ == TPosDeviceType::dtRawPrinter; }
    bool IsTXTFilePort() const { return tipo_ == TPosDeviceType::dtFile; }
    bool IsDLLPort() const { return tipo_ == TPosDeviceType::dtHook; }
    bool IsUSBPort() const { return tipo_ == TPosDeviceType::dtUSB; }

protected:
    TPosDeviceType tipo_ = TPosDeviceType::dtNenhum;
    int baud_ = 9600;
    int data_ = 8;
    TPosSerialParity paridade_ = TPosSerialParity::pNone;
    TPosSerialStop stop_ = TPosSerialStop::s1;
    TPosHandShake handShake_ = TPosHandShake::hsNenhum;
};

// One kind of port. The base is the do-nothing port ("NULL..."): it writes nothing and reads
// nothing.
class TPosDeviceClass {
public:
    explicit TPosDeviceClass(const TPosConfigDispositivo& dispositivo) : Dispositivo(dispositivo) {}
    virtual ~TPosDeviceClass() = default;

    virtual void Conectar(const QString& porta, int timeOutMs);
    virtual void Desconectar(bool ignorarErros);
    virtual bool EmLinha(int timeOutMs);
    virtual int BytesParaLer();
    virtual void EnviaString(const QByteArray& bytes);
    // numBytes >= 1: exactly that many; else up to `terminador` (when >= 0, not included);
    // else whatever arrives within the time-out. Running out of time is an error, except in the
    // last form.
    virtual QByteArray LeString(int timeOutMs, int numBytes, int terminador);
    virtual void Limpar();
    // A serial parameter changed while the port is open.
    virtual void Reconfigurar() {}

protected:
    const TPosConfigDispositivo& Dispositivo;
    QString porta_;
};
