// The printer component's reads: status, information, resources, a command and its reply.
#include "posprinter/pos_printer.h"

#include "posprinter/comum/pos_printer_exception.h"

#include <QThread>

// Only a device that can answer is read: files, parallel ports and raw printer queues count as
// write-only, so callers report stApenasEscrita or throw instead of waiting for a reply.
bool TPosPrinter::PodeLerDaPorta() const {
    const TPosDeviceType t = Device.DeviceType();
    return t != TPosDeviceType::dtFile && t != TPosDeviceType::dtParallel &&
           t != TPosDeviceType::dtRawPrinter;
}

// Puts back the active state from before the read (true calls Ativar, false calls Desativar), then
// calls FecharPortaAposEnvio; both the normal path and the exception path of each read end here.
void TPosPrinter::restauraAtivo(bool estava) {
    estava ? Ativar() : Desativar();
    FecharPortaAposEnvio();
}

TPosPrinterStatus TPosPrinter::LerStatusImpressora(int tentativas) {
    // At least one attempt is always made, so a count of 0 or less becomes 1.
    tentativas = std::max(tentativas, 1);
    GravarLog("LerStatusImpressora( " + QByteArray::number(tentativas) + " )");
    TPosPrinterStatus status;
    if (!PodeLerDaPorta()) {
        status.Inclui(TPosTipoStatus::stApenasEscrita);
    } else {
        const bool estava = ativo_;
        try {
            Ativar();
            AbrirPortaSeFechada();
            for (int i = 0; i < tentativas; ++i) {
                // Each attempt starts from an empty status, so flags from a failed read do not
                // carry over; the loop stops at the first read without stErroLeitura, and after a
                // last failed attempt that flag stays set.
                status = TPosPrinterStatus();
                modeloAtual().LerStatus(status);
                if (!status.Contem(TPosTipoStatus::stErroLeitura)) {
                    break;
                }
            }
            // With an inverted drawer signal the open flag is toggled, so a model reading "closed"
            // is reported as open, and the other way round.
            if (ConfigGaveta.SinalInvertido) {
                status.Alterna(TPosTipoStatus::stGavetaAberta);
            }
        } catch (...) {
            restauraAtivo(estava);
            throw;
        }
        restauraAtivo(estava);
    }
    QByteArray nomes;
    // Logs the name of each set flag followed by ", "; when no flag is set, nothing is logged.
    for (int i = 0; i < QuantidadeStatus; ++i) {
        const auto s = static_cast<TPosTipoStatus>(i);
        if (status.Contem(s)) {
            nomes += NomeStatus(s).toLatin1() + ", ";
        }
    }
    if (!nomes.isEmpty()) {
        GravarLog("   " + nomes);
    }
    return status;
}

QString TPosPrinter::LerInfoImpressora() {
    GravarLog("LerInfoImpressora");
    // Unlike the status read, a write-only port makes this throw instead of returning an empty
    // text.
    if (!PodeLerDaPorta()) {
        throw EPosPrinterException("Leitura de Informações não disponível na porta: " +
                                   NomeTipoDispositivo(Device.DeviceType()));
    }
    const bool estava = ativo_;
    QString info;
    try {
        Ativar();
        AbrirPortaSeFechada();
        info = modeloAtual().LerInfo();
        if (!info.isEmpty()) {
            GravarLog("   " + info.toUtf8());
        }
    } catch (...) {
        restauraAtivo(estava);
        throw;
    }
    restauraAtivo(estava);
    return info;
}

void TPosPrinter::LerRecursosImpressora() {
    if (!PodeLerDaPorta()) {
        // -1 marks the resources as unknown; the getters re-read only while a field holds -2, so
        // this port is not asked again.
        temGuilhotina_ = temCheque_ = temAutenticacao_ = temMICR_ = -1;
        return;
    }
    // While the information is read, nothing asks for the resources again.
    temGuilhotina_ = temCheque_ = temAutenticacao_ = temMICR_ = -1;
    QStringList linhas;
    try {
        linhas = LerInfoImpressora().split(u'\n');
    } catch (const std::exception&) {
        // A printer that does not report its resources: they stay unknown (-1), and a status
        // read that asked for them goes on without the cheque flags.
        return;
    }
    // Each field takes the integer that ValorInfo gives for its key; a value that is not a number
    // becomes 0 through toInt.
    temGuilhotina_ = ValorInfo(linhas, "Guilhotina").toInt();
    temCheque_ = ValorInfo(linhas, "Cheque").toInt();
    temAutenticacao_ = ValorInfo(linhas, "Autenticacao").toInt();
    temMICR_ = ValorInfo(linhas, " MICR").toInt();
}

// -2 means not yet read: the first call of any of the four getters reads all four resources at
// once, and later calls return the stored value, -1 when unknown.
int TPosPrinter::TemGuilhotina() {
    if (temGuilhotina_ == -2)
        LerRecursosImpressora();
    return temGuilhotina_;
}
int TPosPrinter::TemCheque() {
    if (temCheque_ == -2)
        LerRecursosImpressora();
    return temCheque_;
}
int TPosPrinter::TemAutenticacao() {
    if (temAutenticacao_ == -2)
        LerRecursosImpressora();
    return temAutenticacao_;
}
int TPosPrinter::TemMICR() {
    if (temMICR_ == -2)
        LerRecursosImpressora();
    return temMICR_;
}

QByteArray TPosPrinter::TxRx(const QByteArray& comando, int bytesParaLer, int timeOutMs,
                             bool esperaTerminador) {
    Device.Limpar();
    GravarLog("TX -> " + comando, true, true);
    // A timeout of 0 means the device's own timeout; TCP ports get at least 1500 ms, so 500
    // becomes 1500.
    int prazo = timeOutMs == 0 ? Device.TimeOutMilissegundos() : timeOutMs;
    if (Device.IsTCPPort()) {
        prazo = std::max(prazo, 1500);
    }
    // The device's timeout and byte interval change only for this exchange and are restored on
    // both the normal path and the exception path.
    const int prazoAnterior = Device.TimeOutMilissegundos();
    const int intervaloAnterior = Device.SendBytesInterval;
    QByteArray resposta;
    try {
        Device.SetTimeOutMilissegundos(prazo);
        // An interval of 0 sends the command without pauses between bytes; an empty command sends
        // nothing and only reads.
        Device.SendBytesInterval = 0;
        if (!comando.isEmpty()) {
            Device.EnviaString(comando);
        }
        QThread::msleep(10);
        resposta = esperaTerminador ? Device.LeString(prazo, 0, bytesParaLer)
                                    : Device.LeString(prazo, bytesParaLer);
    } catch (...) {
        Device.SetTimeOutMilissegundos(prazoAnterior);
        Device.SendBytesInterval = intervaloAnterior;
        throw;
    }
    Device.SetTimeOutMilissegundos(prazoAnterior);
    Device.SendBytesInterval = intervaloAnterior;
    GravarLog("RX <- " + resposta, true, true);
    return resposta;
}
