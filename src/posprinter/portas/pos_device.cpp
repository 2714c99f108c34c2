/*
 * Holds a printer port's name, its type and its serial settings, and routes I/O to a port object
 * chosen by type. SetPorta normalizes the name and deduces the type, and porta() builds the
 * matching device class on demand, rebuilding it after a type change. Ativar connects and sets
 * ativo_. While ativo_ is set, the port name cannot change and serial setters reconfigure the live
 * port. Serial settings also travel as a text of KEY=value words, read by SetParamsString and
 * written by ParamsString.
 */
#include "pos_device.h"

#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/portas/pos_device_arquivo.h"
#include "posprinter/portas/pos_device_cups.h"
#include "posprinter/portas/pos_device_sem_suporte.h"
#include "posprinter/portas/pos_device_serial.h"
#include "posprinter/portas/pos_device_tcp.h"
#include "posprinter/portas/pos_device_usb.h"

#include <QRegularExpression>
#include <QThread>

// A static std::function, so it can be reassigned. Port deduction and the RAW listing both call
// it, and by default it asks CUPS for its queues.
std::function<QStringList()> TPosDevice::ImpressorasInstaladas = [] {
    return TPosDeviceCups::FilasInstaladas();
};

// Starts with the base device class until porta() builds the one for the port's type.
TPosDevice::TPosDevice() : classe_(std::make_unique<TPosDeviceClass>(*this)) {}
TPosDevice::~TPosDevice() {
    try {
        // Exceptions from disconnecting are swallowed, since one escaping a destructor would
        // terminate the program.
        Desativar();
    } catch (...) {
    }
}

TPosDeviceType TPosDevice::DeduzirTipoPorta(const QString& porta) {
    // Prefix checks use the upper-cased copy, so "tcp:" and "TCP:" match alike. The /dev paths
    // further down are case-sensitive.
    const QString maiusculas = porta.toUpper();
    if (maiusculas == "*") {
        return TPosDeviceType::dtRawPrinter;
    }
    if (maiusculas.startsWith("NULL")) {
        return TPosDeviceType::dtNenhum;
    }
    if (maiusculas.startsWith("TCP:")) {
        return TPosDeviceType::dtTCP;
    }
    if (maiusculas.startsWith("RAW:")) {
        return TPosDeviceType::dtRawPrinter;
    }
    if (maiusculas.startsWith("BTH:")) {
        return TPosDeviceType::dtBlueTooth;
    }
    // The .TXT suffix is tested before LPT and COM, so "COM1.TXT" counts as a file, not a serial
    // port.
    if (maiusculas.endsWith(".TXT") || maiusculas.startsWith("FILE:")) {
        return TPosDeviceType::dtFile;
    }
    if (maiusculas.startsWith("LPT")) {
        return TPosDeviceType::dtParallel;
    }
    if (maiusculas.startsWith("COM") || porta.startsWith("\\\\.\\")) {
        return TPosDeviceType::dtSerial;
    }
    if (maiusculas.startsWith("DLL")) {
        return TPosDeviceType::dtHook;
    }
    if (maiusculas.startsWith("USB") || porta.startsWith("\\\\?\\usb", Qt::CaseInsensitive)) {
        return TPosDeviceType::dtUSB;
    }
    // The Linux device names of the same kinds of port.
    if (porta.startsWith("/dev/usb/lp")) {
        return TPosDeviceType::dtUSB;
    }
    if (porta.startsWith("/dev/lp")) {
        return TPosDeviceType::dtParallel;
    }
    if (porta.startsWith("/dev/tty") || porta.startsWith("/dev/rfcomm") ||
        porta.startsWith("/dev/pts/")) {
        return TPosDeviceType::dtSerial;
    }
    // Reached only for names no earlier rule matched, and each such call asks again for the
    // installed queues.
    if (!porta.isEmpty() && ImpressorasInstaladas().contains(porta)) {
        return TPosDeviceType::dtRawPrinter;
    }
    // A backslash path, as on Windows, or any other absolute path: a file.
    if (porta.contains(u'\\') || porta.startsWith(u'/')) {
        // So "C:\cupom" or "/tmp/cupom" ends up as a file, and an unknown bare word as dtNenhum.
        return TPosDeviceType::dtFile;
    }
    return TPosDeviceType::dtNenhum;
}

void TPosDevice::SetPorta(const QString& porta) {
    // A name equal to the current one is a no-op, even while the device is active.
    if (porta == porta_) {
        return;
    }
    if (ativo_) {
        throw EPosPrinterException("Não é possível mudar a Porta com o Dispositivo Ativo");
    }
    QString nome = porta.trimmed();
    // Only LPT and COM names are upper-cased, e.g. " com3 " becomes "COM3"; paths keep their case.
    if (nome.startsWith("LPT", Qt::CaseInsensitive) ||
        nome.startsWith("COM", Qt::CaseInsensitive)) {
        nome = nome.toUpper();
    }
    porta_ = nome;
    SetDeviceType(DeduzirTipoPorta(nome));
}

void TPosDevice::SetDeviceType(TPosDeviceType tipo) {
    const TPosDeviceType deduzido = DeduzirTipoPorta(porta_);
    bool condiz = true;
    // The comparison relies on enum order. Types from dtTCP on must match the port's deduced type
    // exactly, so dtTCP on "COM1" throws.
    if (tipo >= TPosDeviceType::dtTCP) {
        condiz = deduzido == tipo;
    } else if (tipo == TPosDeviceType::dtFile || tipo == TPosDeviceType::dtSerial) {
        condiz = deduzido == TPosDeviceType::dtFile || deduzido == TPosDeviceType::dtSerial;
    }
    if (!condiz) {
        throw EPosPrinterException("Tipo de dispositivo informado não condiz com o valor da Porta");
    }
    tipo_ = tipo;
}

TPosDeviceClass& TPosDevice::porta() {
    // Rebuilt only when the type changed since the last build. Replacing classe_ destroys the
    // previous object.
    if (!classe_ || tipoClasse_ != tipo_) {
        switch (tipo_) {
            case TPosDeviceType::dtSerial:
                classe_ = std::make_unique<TPosDeviceSerial>(*this);
                break;
            case TPosDeviceType::dtFile:
            // Files and parallel ports share the LPT class.
            case TPosDeviceType::dtParallel:
                classe_ = std::make_unique<TPosDeviceLPT>(*this);
                break;
            case TPosDeviceType::dtTCP:
                classe_ = std::make_unique<TPosDeviceTCP>(*this);
                break;
            case TPosDeviceType::dtRawPrinter:
                classe_ = std::make_unique<TPosDeviceCups>(*this);
                break;
            case TPosDeviceType::dtHook:
                classe_ = std::make_unique<TPosDeviceHook>(*this);
                break;
            case TPosDeviceType::dtUSB:
                classe_ = std::make_unique<TPosDeviceUSB>(*this);
                break;
            case TPosDeviceType::dtBlueTooth:
                classe_ = std::make_unique<TPosDeviceBlueTooth>(*this);
                break;
            case TPosDeviceType::dtNenhum:
                classe_ = std::make_unique<TPosDeviceClass>(*this);
                break;
        }
        tipoClasse_ = tipo_;
    }
    return *classe_;
}

void TPosDevice::Ativar() {
    if (ativo_) {
        return;
    }
    // dtNenhum is allowed only for a port whose name starts with NULL, which then connects through
    // the base class.
    if (porta_.isEmpty() ||
        (tipo_ == TPosDeviceType::dtNenhum && !porta_.toUpper().startsWith("NULL"))) {
        throw EPosPrinterException("Porta não definida");
    }
    porta().Conectar(porta_, timeOutMs_);
    // Set only after Conectar returns, so a throwing connect leaves the device inactive and Ativar
    // can be called again.
    ativo_ = true;
}

void TPosDevice::Desativar() {
    if (!ativo_) {
        return;
    }
    // If Desconectar throws, ativo_ is never cleared and the device stays marked active.
    porta().Desconectar(true);
    ativo_ = false;
}

void TPosDevice::EnviaString(const QByteArray& bytes) {
    porta().EnviaString(bytes);
}

QByteArray TPosDevice::LeString(int timeOutMs, int numBytes, int terminador) {
    return porta().LeString(tempoLimite(timeOutMs), numBytes, terminador);
}

uint8_t TPosDevice::LeByte(int timeOutMs) {
    const QByteArray lido = LeString(timeOutMs, 1);
    // An empty read means the time ran out, and the error message names the port.
    if (lido.isEmpty()) {
        throw EPosPrinterException(QStringLiteral("Tempo esgotado lendo a porta: %1").arg(Porta()));
    }
    return static_cast<uint8_t>(lido.at(0));
}

void TPosDevice::Limpar() {
    porta().Limpar();
}
int TPosDevice::BytesParaLer() {
    return porta().BytesParaLer();
}
bool TPosDevice::EmLinha(int timeOutMs) {
    return porta().EmLinha(tempoLimite(timeOutMs));
}

// --- serial parameters -------------------------------------------------------------------------

void TPosDevice::SetBaud(int baud) {
    // The range is checked before storing, so a rejected value leaves the old one in place.
    if (baud < 50 || baud > 4000000) {
        throw EPosPrinterException(
            "Valor deve estar na faixa de 50 a 4000000.\n"
            "Normalmente os equipamentos Seriais utilizam: 9600");
    }
    baud_ = baud;
    // While active, the open port is reconfigured at once. Otherwise the new value takes effect at
    // the next connect.
    if (ativo_) {
        porta().Reconfigurar();
    }
}

void TPosDevice::SetData(int bits) {
    if (bits < 5 || bits > 8) {
        throw EPosPrinterException(
            "Valor deve estar na faixa de 5 a 8.\n"
            "Normalmente os equipamentos Seriais utilizam: 7 ou 8");
    }
    data_ = bits;
    if (ativo_) {
        porta().Reconfigurar();
    }
}

void TPosDevice::SetParity(TPosSerialParity p) {
    paridade_ = p;
    if (ativo_) {
        porta().Reconfigurar();
    }
}

void TPosDevice::SetStop(TPosSerialStop s) {
    stop_ = s;
    if (ativo_) {
        porta().Reconfigurar();
    }
}

void TPosDevice::SetHandShake(TPosHandShake h) {
    handShake_ = h;
    if (ativo_) {
        porta().Reconfigurar();
    }
}

void TPosDevice::SetSoftFlow(bool ligado) {
    if (ligado) {
        SetHandShake(TPosHandShake::hsXON_XOFF);
    } else if (handShake_ == TPosHandShake::hsXON_XOFF) {
        SetHandShake(TPosHandShake::hsNenhum);
    }
}

void TPosDevice::SetHardFlow(bool ligado) {
    if (ligado) {
        SetHandShake(TPosHandShake::hsRTS_CTS);
    } else if (handShake_ == TPosHandShake::hsRTS_CTS) {
        SetHandShake(TPosHandShake::hsNenhum);
    }
}

namespace {

const char* letraParidade(TPosSerialParity p) {
    // Indexed by the enum value, so this order must follow TPosSerialParity. SetParamsString reads
    // parity letters in the same order.
    static const char* letras[] = {"N", "O", "E", "M", "S"};
    return letras[static_cast<int>(p)];
}

const char* textoStop(TPosSerialStop s) {
    static const char* textos[] = {"1", "1,5", "2"};
    return textos[static_cast<int>(s)];
}

const char* textoHandShake(TPosHandShake h) {
    static const char* textos[] = {"", "XON/XOFF", "RTS/CTS", "DTR/DSR"};
    return textos[static_cast<int>(h)];
}

// The value of KEY in the upper-cased text: after the key, an optional "=" and blanks, up to the
// next blank; nothing when the key is absent.
std::optional<QString> valorDe(const QString& texto, const QString& chave) {
    // Finds the first occurrence anywhere in the text, e.g. "BAUD = 19200 DATA=7" gives "19200"
    // for BAUD. A key at the very end gives an empty string.
    const qsizetype i = texto.indexOf(chave);
    if (i < 0) {
        return std::nullopt;
    }
    qsizetype p = i + chave.size();
    while (p < texto.size() && texto.at(p) == u' ') {
        ++p;
    }
    if (p < texto.size() && texto.at(p) == u'=') {
        ++p;
    }
    while (p < texto.size() && texto.at(p) == u' ') {
        ++p;
    }
    const qsizetype fim = texto.indexOf(u' ', p);
    return texto.mid(p, fim < 0 ? -1 : fim - p);
}

}  // namespace

void TPosDevice::SetParamsString(const QString& texto) {
    // Everything is reset first, so a key missing from the text reverts to its default rather than
    // keeping the old value.
    baud_ = 9600;
    data_ = 8;
    paridade_ = TPosSerialParity::pNone;
    stop_ = TPosSerialStop::s1;
    handShake_ = TPosHandShake::hsNenhum;
    MaxBandwidth = SendBytesCount = SendBytesInterval = 0;

    const QString t = texto.toUpper();
    auto inteiro = [&t](const char* chave, int atual) {
        if (auto v = valorDe(t, QString::fromLatin1(chave))) {
            bool ok = false;
            const int n = v->toInt(&ok);
            // A value that is not an integer leaves the default in place.
            return ok ? n : atual;
        }
        return atual;
    };
    const int baud = inteiro("BAUD", baud_);
    const int data = inteiro("DATA", data_);
    MaxBandwidth = inteiro("MAXBANDWIDTH", MaxBandwidth);
    SendBytesCount = inteiro("SENDBYTESCOUNT", SendBytesCount);
    SendBytesInterval = inteiro("SENDBYTESINTERVAL", SendBytesInterval);
    if (auto v = valorDe(t, "PARITY"); v && !v->isEmpty()) {
        const QString letras = "NOEMS";
        // Only the first letter counts, so "PARITY=EVEN" selects E.
        const qsizetype i = letras.indexOf(v->at(0));
        if (i >= 0) {
            paridade_ = static_cast<TPosSerialParity>(i);
        }
    }
    if (auto v = valorDe(t, "STOP")) {
        // Only these exact spellings are taken, so "1.5" leaves one stop bit.
        if (*v == "1") {
            stop_ = TPosSerialStop::s1;
        } else if (*v == "1,5") {
            stop_ = TPosSerialStop::s1eMeio;
        } else if (*v == "2") {
            stop_ = TPosSerialStop::s2;
        }
    }
    if (auto v = valorDe(t, "HANDSHAKE")) {
        if (*v == "XON/XOFF") {
            handShake_ = TPosHandShake::hsXON_XOFF;
        } else if (*v == "RTS/CTS") {
            handShake_ = TPosHandShake::hsRTS_CTS;
        } else if (*v == "DTR/DSR") {
            handShake_ = TPosHandShake::hsDTR_DSR;
        }
    }
    // HARDFLOW and SOFTFLOW count wherever they stand (MAXBANDWIDTH is no flag).
    static const QRegularExpression hardFlow("(^|\\s)HARDFLOW(\\s|$)");
    static const QRegularExpression softFlow("(^|\\s)SOFTFLOW(\\s|$)");
    // These flags override HANDSHAKE. With both present, SOFTFLOW wins because it is checked last.
    if (t.contains(hardFlow)) {
        handShake_ = TPosHandShake::hsRTS_CTS;
    }
    if (t.contains(softFlow)) {
        handShake_ = TPosHandShake::hsXON_XOFF;
    }
    // Baud and data go through the setters last. An out-of-range value therefore throws after the
    // other fields have already changed, and an active port is reconfigured.
    SetBaud(baud);
    SetData(data);
}

QString TPosDevice::ParamsString() const {
    QString s;
    // Only settings that differ from their defaults are written, so all defaults give an empty
    // string. SetParamsString reads that back as every default.
    if (baud_ != 9600) {
        s += " BAUD=" + QString::number(baud_);
    }
    if (data_ != 8) {
        s += " DATA=" + QString::number(data_);
    }
    if (paridade_ != TPosSerialParity::pNone) {
        s += QString(" PARITY=") + letraParidade(paridade_);
    }
    if (stop_ != TPosSerialStop::s1) {
        s += QString(" STOP=") + textoStop(stop_);
    }
    if (handShake_ != TPosHandShake::hsNenhum) {
        s += QString(" HANDSHAKE=") + textoHandShake(handShake_);
    }
    if (HardFlow()) {
        s += " HARDFLOW";
    }
    if (SoftFlow()) {
        s += " SOFTFLOW";
    }
    if (MaxBandwidth > 0) {
        s += " MAXBANDWIDTH=" + QString::number(MaxBandwidth);
    }
    if (SendBytesCount > 0) {
        s += " SENDBYTESCOUNT=" + QString::number(SendBytesCount);
    }
    if (SendBytesInterval > 0) {
        s += " SENDBYTESINTERVAL=" + QString::number(SendBytesInterval);
    }
    // Trimming drops the leading space of the first item.
    return s.trimmed();
}

QString TPosDevice::DeviceToString(bool) const {
    // Unlike ParamsString, every field is written, defaults included.
    QString s = "BAUD=" + QString::number(baud_) + " DATA=" + QString::number(data_) +
                " PARITY=" + letraParidade(paridade_) + " STOP=" + textoStop(stop_) +
                " HANDSHAKE=" + textoHandShake(handShake_);
    if (HardFlow()) {
        s += " HARDFLOW";
    }
    if (SoftFlow()) {
        s += " SOFTFLOW";
    }
    s += " MAXBANDWIDTH=" + QString::number(MaxBandwidth) +
         " SENDBYTESCOUNT=" + QString::number(SendBytesCount) +
         " SENDBYTESINTERVAL=" + QString::number(SendBytesInterval);
    return s;
}

// --- listing and detection ---------------------------------------------------------------------

void TPosDevice::AcharPortasSeriais(QStringList& lista, int ultimaPorta) {
    TPosDeviceSerial::AcharPortas(lista, ultimaPorta);
}

void TPosDevice::AcharPortasUSB(QStringList& lista) {
    for (const auto& d : TPosDeviceUSB::Dispositivos()) {
        lista << "USB:" + d.Nome;
    }
}

void TPosDevice::AcharPortasRAW(QStringList& lista) {
    for (const QString& fila : ImpressorasInstaladas()) {
        lista << "RAW:" + fila;
    }
}

void TPosDevice::AcharPortas(QStringList& lista) {
    // Appends to the list without clearing it: USB devices first, then serial ports up to number
    // 64, then CUPS queues.
    AcharPortasUSB(lista);
    AcharPortasSeriais(lista, 64);
    AcharPortasRAW(lista);
}

void TPosDevice::DetectarTipoEProtocoloDispositivoUSB(int& tipoHardware, int& protocoloPos) {
    // protocoloPos is zeroed on every call, but tipoHardware changes only when a device is found.
    protocoloPos = 0;
    if (tipo_ != TPosDeviceType::dtSerial && tipo_ != TPosDeviceType::dtUSB) {
        return;
    }
    const auto dispositivo = TPosDeviceUSB::DispositivoDaPorta(porta_);
    if (!dispositivo) {
        return;
    }
    tipoHardware = dispositivo->Tipo;
    protocoloPos = dispositivo->Protocolo;
    if (tipo_ == TPosDeviceType::dtUSB) {
        // A USB device whose name contains a serial port in parentheses, e.g. "Printer (COM5)",
        // moves the port to "COM5". SetPorta throws if the device is active.
        static const QRegularExpression serialEntreParenteses("\\((COM\\d+|/dev/tty[^)]+)\\)");
        const auto m = serialEntreParenteses.match(dispositivo->Nome);
        if (m.hasMatch()) {
            SetPorta(m.captured(1));
        }
    }
}
