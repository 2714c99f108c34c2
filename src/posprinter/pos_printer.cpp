// The printer component's configuration: construction, model, columns, activation, the port.
#include "pos_printer.h"

#include "posprinter/comum/pos_printer_exception.h"
#include "posprinter/models/modelos.h"

#include <QDateTime>
#include <QThread>

namespace {

// Separator line framing the activation and deactivation blocks in the log.
const QByteArray kLinha80(80, '-');
const QByteArray kCRLF("\r\n");

}  // namespace

// Starts on the text-only model with a 300 ms timeout. The tag processor's callbacks are routed
// back to this object and to the current model, which is looked up at call time, so a later
// SetModelo takes effect without rebinding them.
TPosPrinter::TPosPrinter() : Buffer(*this) {
    Aguardar = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    Device.SetTimeOutMilissegundos(300);
    modeloProprio_ = CriaModelo(TPosPrinterModelo::ppTexto, *this);
    modeloAtual_ = modeloProprio_.get();
    registraTags();
    TagProcessor.OnTraduzirTag = [this](const QByteArray& tag, QByteArray& t) {
        ExecutarTagSimples(tag, t);
    };
    TagProcessor.OnTraduzirTagBloco = [this](const QByteArray& tag, const QByteArray& c,
                                             QByteArray& t) { ExecutarTagBloco(tag, c, t); };
    TagProcessor.OnAdicionarBlocoResposta = [this](const QByteArray& bloco) {
        modeloAtual().AdicionarBlocoResposta(bloco);
    };
}

// A destructor must not throw, so any failure while closing the port is swallowed.
TPosPrinter::~TPosPrinter() {
    try {
        Desativar();
    } catch (...) {
    }
}

// Switching model deactivates first. ppExterno uses the host's object without owning it and frees
// the owned one; other models get a fresh owned object. modelo_ changes only at the end, so a
// throw leaves it unchanged.
void TPosPrinter::SetModelo(TPosPrinterModelo modelo) {
    if (modelo == modelo_) {
        return;
    }
    Desativar();
    // The enum value indexes NomesModelos, so that list must follow the enum's order.
    GravarLog("SetModelo(" + NomesModelos().at(static_cast<int>(modelo)).toLatin1() + ")");
    if (modelo == TPosPrinterModelo::ppExterno) {
        if (!ModeloExterno) {
            throw EPosPrinterException("Nenhum Modelo Externo atribuído");
        }
        modeloProprio_.reset();
        modeloAtual_ = ModeloExterno;
    } else {
        modeloProprio_ = CriaModelo(modelo, *this);
        modeloAtual_ = modeloProprio_.get();
    }
    modelo_ = modelo;
}

int TPosPrinter::ColunasFonteCondensada() const {
    // The quotient is cast to int: 48 normal columns over a ratio of 2 gives 24.
    return static_cast<int>(ColunasFonteNormal / modeloAtual().RazaoColunaFonte.Condensada);
}

int TPosPrinter::ColunasFonteExpandida() const {
    return static_cast<int>(ColunasFonteNormal / modeloAtual().RazaoColunaFonte.Expandida);
}

int TPosPrinter::Colunas() const {
    // Condensed wins over expanded when both flags are set.
    if (FonteStatus.Contem(TPosTipoFonte::ftCondensado)) {
        return ColunasFonteCondensada();
    }
    if (FonteStatus.Contem(TPosTipoFonte::ftExpandido)) {
        return ColunasFonteExpandida();
    }
    return ColunasFonteNormal;
}

// --- activation --------------------------------------------------------------------------------

void TPosPrinter::Ativar() {
    if (ativo_) {
        return;
    }
    QByteArray bloco = kCRLF + kLinha80 + kCRLF + "ATIVAR - " +
                       QDateTime::currentDateTime().toString("dd/MM/yy HH:mm:ss:zzz").toLatin1() +
                       kCRLF + "  - Modelo.: " + modeloAtual().ModeloStr.toLatin1() + kCRLF +
                       "  - TimeOut: " + QByteArray::number(Device.TimeOutMilissegundos()) +
                       " milissegundos" + kCRLF + "  - Porta..: " + Porta().toUtf8() + kCRLF +
                       "  - Tipo...: " + NomeTipoDispositivo(Device.DeviceType()).mid(2).toLatin1();
    if (Device.IsSerialPort()) {
        bloco += kCRLF + "  - Params.: " + Device.DeviceToString(false).toLatin1();
    }
    bloco += kCRLF + kLinha80 + kCRLF;
    GravarLog(bloco);

    // A detected hardware type of 2 or 3 refuses activation. A protocol number inside the model
    // list switches the model. The Desativar inside SetModelo does nothing here, because ativo_ is
    // still false. If detection leaves the initial 1 and 0 unchanged, neither step happens.
    if (Device.IsSerialPort() || Device.IsUSBPort()) {
        int tipoHardware = 1;
        int protocolo = 0;
        Device.DetectarTipoEProtocoloDispositivoUSB(tipoHardware, protocolo);
        if (tipoHardware == 2 || tipoHardware == 3) {
            throw EPosPrinterException("Porta: " + Porta() +
                                       " não está conectada a uma Impressora");
        }
        if (protocolo > 0 && protocolo < NomesModelos().size()) {
            SetModelo(static_cast<TPosPrinterModelo>(protocolo));
        }
    }
    Device.Ativar();
    ativo_ = true;
    modeloAtual().Configurar();
    // Each activation forgets the init state and sets the four cached capability answers back to
    // -2, as Desativar does.
    Inicializada = false;
    temGuilhotina_ = temCheque_ = temAutenticacao_ = temMICR_ = -2;
}

void TPosPrinter::Desativar() {
    if (!ativo_) {
        return;
    }
    GravarLog(kCRLF + kLinha80 + kCRLF + "DESATIVAR - " +
              QDateTime::currentDateTime().toString("dd/MM/yy HH:mm:ss:zzz").toLatin1() + kCRLF +
              kLinha80 + kCRLF);
    Device.Desativar();
    ativo_ = false;
    Inicializada = false;
    temGuilhotina_ = temCheque_ = temAutenticacao_ = temMICR_ = -2;
}

// --- the port around a job ---------------------------------------------------------------------

void TPosPrinter::AbrirPortaSeFechada() {
    if (!Device.Ativo()) {
        GravarLog("Ativando a porta: " + Porta().toUtf8());
        Device.Ativar();
    }
}

void TPosPrinter::FecharPortaAposEnvio() {
    // The port is closed after each send only when ControlePorta is set. Serial ports keep
    // Inicializada; other ports must send the init command again on the next send.
    if (!ControlePorta) {
        return;
    }
    if (Device.Ativo()) {
        GravarLog("Desativando a porta: " + Porta().toUtf8());
        Device.Desativar();
        if (!Device.IsSerialPort()) {
            Inicializada = false;
        }
    }
}
