#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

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

class TPosDevice;

// One kind of port. The base is the do-nothing port ("NULL..."): it writes nothing and reads
// nothing.
class TPosDeviceClass {
public:
    explicit TPosDeviceClass(TPosDevice& dispositivo) : Dispositivo(dispositivo) {}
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
    TPosDevice& Dispositivo;
    QString porta_;
};

// The printer's port: chooses the kind of port from its name, opens, writes and reads it.
// Linux names: COMn is /dev/ttyS(n-1) (the same port), /dev/tty* names a serial port directly
// (USB adapters /dev/ttyUSB*, /dev/ttyACM*; also Bluetooth /dev/rfcomm* and pseudo-terminals
// /dev/pts/*), LPTn is /dev/lp(n-1), /dev/usb/lp* a USB printer, RAW:queue a CUPS queue in raw
// mode.
class TPosDevice {
public:
    TPosDevice();
    ~TPosDevice();

    QString Porta() const { return porta_; }
    void SetPorta(const QString& porta);
    TPosDeviceType DeviceType() const { return tipo_; }
    void SetDeviceType(TPosDeviceType tipo);
    bool Ativo() const { return ativo_; }

    int TimeOutMilissegundos() const { return timeOutMs_; }
    void SetTimeOutMilissegundos(int ms) { timeOutMs_ = ms; }
    int TimeOut() const { return std::max(1, timeOutMs_ / 1000); }
    void SetTimeOut(int segundos) { timeOutMs_ = std::max(1, segundos) * 1000; }

    int Baud() const { return baud_; }
    void SetBaud(int baud);
    int Data() const { return data_; }
    void SetData(int bits);
    TPosSerialParity Parity() const { return paridade_; }
    void SetParity(TPosSerialParity p);
    TPosSerialStop Stop() const { return stop_; }
    void SetStop(TPosSerialStop s);
    TPosHandShake HandShake() const { return handShake_; }
    void SetHandShake(TPosHandShake h);
    bool SoftFlow() const { return handShake_ == TPosHandShake::hsXON_XOFF; }
    void SetSoftFlow(bool ligado);
    bool HardFlow() const { return handShake_ == TPosHandShake::hsRTS_CTS; }
    void SetHardFlow(bool ligado);
    int MaxBandwidth = 0;
    int SendBytesCount = 0;
    int SendBytesInterval = 0;
    QString NomeDocumento;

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

    bool IsSerialPort() const { return tipo_ == TPosDeviceType::dtSerial; }
    bool IsParallelPort() const { return tipo_ == TPosDeviceType::dtParallel; }
    bool IsTCPPort() const { return tipo_ == TPosDeviceType::dtTCP; }
    bool IsRawPort() const { return tipo_ == TPosDeviceType::dtRawPrinter; }
    bool IsTXTFilePort() const { return tipo_ == TPosDeviceType::dtFile; }
    bool IsDLLPort() const { return tipo_ == TPosDeviceType::dtHook; }
    bool IsUSBPort() const { return tipo_ == TPosDeviceType::dtUSB; }

    static TPosDeviceType DeduzirTipoPorta(const QString& porta);
    // The installed print queues (CUPS); replaceable for tests.
    static std::function<QStringList()> ImpressorasInstaladas;

private:
    int tempoLimite(int timeOutMs) const { return timeOutMs < 1 ? timeOutMs_ : timeOutMs; }
    TPosDeviceClass& porta();

    QString porta_;
    TPosDeviceType tipo_ = TPosDeviceType::dtNenhum;
    bool ativo_ = false;
    int timeOutMs_ = 3000;
    int baud_ = 9600;
    int data_ = 8;
    TPosSerialParity paridade_ = TPosSerialParity::pNone;
    TPosSerialStop stop_ = TPosSerialStop::s1;
    TPosHandShake handShake_ = TPosHandShake::hsNenhum;
    std::unique_ptr<TPosDeviceClass> classe_;
    TPosDeviceType tipoClasse_ = TPosDeviceType::dtNenhum;
};
