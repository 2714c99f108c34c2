/*
 * Finds USB printers in sysfs and drives their device nodes with POSIX calls. Dispositivos walks
 * the usbmisc lp* entries and the ttyUSB/ttyACM entries, and descreve names each one from the ID
 * table, the device's own strings and, for serial adapters, the node. Conectar turns a "USB:" name
 * or a /dev path into a node and opens a non-blocking descriptor in fd_. Writes wait on poll for
 * room, reads go through recebe, and Desconectar or the destructor closes the descriptor.
 */
#include "pos_device_usb.h"

#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/portas/erro_da_porta.h"
#include "posprinter/portas/pos_device_io.h"
#include "posprinter/portas/pos_usb_id.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

namespace {

// A non-empty environment variable replaces the default root: PDV_SYSFS_ROOT=/tmp/sys makes
// /sys/class read as /tmp/sys/class.
QString raiz(const char* variavel, const char* padrao) {
    const QString valor = qEnvironmentVariable(variavel);
    return valor.isEmpty() ? QString::fromLatin1(padrao) : valor;
}

// Returns the trimmed first line of the file, or empty when the file cannot be opened.
QString leLinha(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(f.readLine()).trimmed();
}

// The USB device folder above a class device (the first one holding idVendor).
QString dispositivoUsbAcima(const QString& classe) {
    // The entry's device link is resolved, then up to five folders are tried, one parent higher
    // each time. The result is empty when none of them holds idVendor.
    QString pasta = QFileInfo(classe + "/device").canonicalFilePath();
    for (int i = 0; i < 5 && !pasta.isEmpty(); ++i) {
        if (QFileInfo::exists(pasta + "/idVendor")) {
            return pasta;
        }
        pasta = QFileInfo(pasta).path();
    }
    return {};
}

QString hex4(quint16 v) {
    // Returns four lowercase hex digits, zero-padded: 0x1a gives "001a".
    return QString("%1").arg(v, 4, 16, QChar(u'0'));
}

// `no` is the device node under the device root; `nomeNo` its name under /dev.
std::optional<TPosDeviceUSB::DispositivoUSB> descreve(const QString& classe, const QString& no,
                                                      const QString& nomeNo, bool serial) {
    const QString pasta = dispositivoUsbAcima(classe);
    if (pasta.isEmpty()) {
        return std::nullopt;
    }
    TPosDeviceUSB::DispositivoUSB d;
    // IDs are hex text; an unreadable attribute gives 0.
    d.Vendor = static_cast<quint16>(leLinha(pasta + "/idVendor").toUInt(nullptr, 16));
    d.Produto = static_cast<quint16>(leLinha(pasta + "/idProduct").toUInt(nullptr, 16));
    d.NomeAmigavel =
        (leLinha(pasta + "/manufacturer") + " " + leLinha(pasta + "/product")).trimmed();
    d.Caminho = no;
    d.CaminhoSys = pasta;
    const TabelaUSB& tabela = TabelaUSB::Atual();
    const TabelaUSB::Produto* produto = tabela.AcharProduto(d.Vendor, d.Produto);
    // A serial adapter is kept only when its vendor and its product are both in the table and the
    // product is a POS printer (Tipo 1). lp devices are always kept.
    if (serial && !(tabela.ConheceFabricante(d.Vendor) && produto && produto->Tipo == 1)) {
        return std::nullopt;  // a serial adapter counts only when the table knows the printer
    }
    const QString fabricante = tabela.Fabricante(d.Vendor);
    const bool ehParDeIds = !produto && fabricante.isEmpty();
    // A model that already contains a comma is a full name. Otherwise unknown parts become hex
    // IDs: vendor 0xabcd and product 0x0002, both unknown, give "abcd, 0002".
    if (produto && produto->Modelo.contains(u',')) {
        d.Nome = produto->Modelo;
    } else {
        d.Nome = (fabricante.isEmpty() ? hex4(d.Vendor) : fabricante) + ", " +
                 (produto ? produto->Modelo : hex4(d.Produto));
    }
    if (produto) {
        d.Tipo = produto->Tipo;
        d.Protocolo = produto->Protocolo;
    }
    const QString antesDaVirgula = d.Nome.section(u',', 0, 0);
    // The device's own name wins when both IDs are unknown, or when it does not begin with the
    // part before the comma. A table name "Acme, X1" stays for "ACME X1 Printer" but gives way to
    // "Other X1".
    if (!d.NomeAmigavel.isEmpty() &&
        (ehParDeIds || !d.NomeAmigavel.startsWith(antesDaVirgula, Qt::CaseInsensitive))) {
        d.Nome = d.NomeAmigavel;
    }
    if (serial) {
        // The node in brackets tells apart two adapters of the same model.
        d.Nome += " (" + nomeNo + ")";
    }
    return d;
}

// Each COMn or /dev/ttyXn becomes "VCOM", so a saved name still matches after the adapter's node
// number changes: "(/dev/ttyACM0)" and "(/dev/ttyACM1)" both read "(VCOM)".
QString semPortaSerial(QString nome) {
    static const QRegularExpression serial("COM\\d+|/dev/tty[A-Za-z]+\\d+");
    return nome.replace(serial, "VCOM");
}

}  // namespace

std::vector<TPosDeviceUSB::DispositivoUSB> TPosDeviceUSB::Dispositivos() {
    const QString sys = raiz("PDV_SYSFS_ROOT", "/sys");
    const QString dev = raiz("PDV_DEV_ROOT", "/dev");
    std::vector<DispositivoUSB> lista;
    const QDir usbmisc(sys + "/class/usbmisc");
    // lp printers come first and each group is sorted by name; Conectar takes the first of this
    // list when the name is empty.
    for (const QString& lp : usbmisc.entryList({"lp*"}, QDir::Dirs | QDir::System, QDir::Name)) {
        if (auto d = descreve(usbmisc.filePath(lp), dev + "/usb/" + lp, "/dev/usb/" + lp, false)) {
            lista.push_back(*d);
        }
    }
    const QDir tty(sys + "/class/tty");
    for (const QString& t :
         tty.entryList({"ttyUSB*", "ttyACM*"}, QDir::Dirs | QDir::System, QDir::Name)) {
        if (auto d = descreve(tty.filePath(t), dev + "/" + t, "/dev/" + t, true)) {
            lista.push_back(*d);
        }
    }
    return lista;
}

std::optional<TPosDeviceUSB::DispositivoUSB> TPosDeviceUSB::DispositivoDaPorta(
    const QString& porta) {
    const auto lista = Dispositivos();
    // The text after the first colon is a case-insensitive prefix, with serial nodes masked on
    // both sides; the first match wins.
    if (porta.startsWith("USB", Qt::CaseInsensitive)) {
        const QString procurado = semPortaSerial(porta.mid(porta.indexOf(u':') + 1));
        for (const auto& d : lista) {
            if (semPortaSerial(d.Nome).startsWith(procurado, Qt::CaseInsensitive)) {
                return d;
            }
        }
        return std::nullopt;
    }
    const QString dev = raiz("PDV_DEV_ROOT", "/dev");
    // A /dev path is moved under PDV_DEV_ROOT and keeps its slash: "/dev/usb/lp0" becomes root +
    // "/usb/lp0". Other names are compared to the node as they stand.
    const QString no = porta.startsWith("/dev/") ? dev + porta.mid(4) : porta;
    for (const auto& d : lista) {
        if (d.Caminho == no) {
            return d;
        }
    }
    return std::nullopt;
}

TPosDeviceUSB::~TPosDeviceUSB() {
    // Nothing else closes the raw descriptor, so the destructor does.
    Desconectar(true);
}

void TPosDeviceUSB::Conectar(const QString& porta, int timeOutMs) {
    Desconectar(true);
    porta_ = porta;
    timeOutMs_ = timeOutMs;
    QString no;
    if (porta.startsWith("/dev/")) {
        no = raiz("PDV_DEV_ROOT", "/dev") + porta.mid(4);
    } else {
        const QString nome = porta.mid(porta.indexOf(u':') + 1);
        const auto lista = Dispositivos();
        if (lista.empty()) {
            throw EPosPrinterException("Nenhum dispositivo USB encontrado");
        }
        if (nome.isEmpty()) {
            // "USB:" with nothing after the colon takes the first device found.
            no = lista.front().Caminho;
        } else {
            for (const auto& d : lista) {
                if (d.Nome.startsWith(nome, Qt::CaseInsensitive)) {
                    no = d.Caminho;
                    break;
                }
            }
            if (no.isEmpty()) {
                throw EPosPrinterException(
                    QString("Erro, dispositivo [%1] não encontrado").arg(nome));
            }
        }
    }
    // O_NONBLOCK stops read and write from waiting, because poll does the waiting. O_NOCTTY keeps
    // a tty adapter from becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out
    // of child processes.
    fd_ = ::open(QFile::encodeName(no).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        throw EPosPrinterException(
            QString("Erro %1 ao abrir o Porta USB %2").arg(ErroDoSistema(errno), porta));
    }
}

void TPosDeviceUSB::Desconectar(bool ignorarErros) {
    if (fd_ >= 0) {
        const int r = ::close(fd_);
        // fd_ is cleared before any throw, so a failed close is not repeated on the next call.
        fd_ = -1;
        if (r != 0 && !ignorarErros) {
            throw EPosPrinterException(
                QString("Erro %1 ao fechar a Porta USB %2").arg(ErroDoSistema(errno), porta_));
        }
    }
}

int TPosDeviceUSB::BytesParaLer() {
    return recebe(0).size();
}

void TPosDeviceUSB::EnviaString(const QByteArray& bytes) {
    if (fd_ < 0) {
        throw EPosPrinterException("Dispositivo USB não está aberto");
    }
    EscritaPorta escrita;
    escrita.escreve = [this](const QByteArray& pedaco) -> qint64 {
        // Each chunk waits up to the connection's time-out for room; a time-out or a poll error
        // throws.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, timeOutMs_) <= 0) {
            throw EPosPrinterException(
                QString("Erro %1, ao enviar %2 bytes para USB").arg("TimeOut").arg(pedaco.size()));
        }
        const ssize_t escritos = ::write(fd_, pedaco.constData(), pedaco.size());
        // EAGAIN and EINTR are not treated as errors: the -1 is returned to EscreveEmPedacos as
        // the count written.
        if (escritos < 0 && errno != EAGAIN && errno != EINTR) {
            throw EPosPrinterException(QString("Erro %1, ao enviar %2 bytes para USB")
                                           .arg(ErroDoSistema(errno))
                                           .arg(pedaco.size()));
        }
        return escritos;
    };
    EscreveEmPedacos(bytes, Dispositivo.SendBytesCount, Dispositivo.SendBytesInterval, escrita,
                     porta_);
}

// Makes one read of at most 1024 bytes after waiting up to ms. The result is empty when the port
// is closed, or on time-out, error or end of file.
QByteArray TPosDeviceUSB::recebe(int ms) {
    if (fd_ < 0) {
        return {};
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) {
        return {};
    }
    char buffer[1024];
    const ssize_t lidos = ::read(fd_, buffer, sizeof buffer);
    return lidos > 0 ? QByteArray(buffer, static_cast<qsizetype>(lidos)) : QByteArray();
}

QByteArray TPosDeviceUSB::LeString(int timeOutMs, int numBytes, int terminador) {
    return LeComPrazo([this](int ms) { return recebe(ms); }, timeOutMs, numBytes, terminador,
                      porta_);
}

void TPosDeviceUSB::Limpar() {
    // Reads until nothing is waiting, at most 100 times (102400 bytes), so a device that keeps
    // sending cannot hold this loop.
    for (int i = 0; i < 100 && !recebe(0).isEmpty(); ++i) {
    }
}
