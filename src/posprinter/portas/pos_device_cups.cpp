/*
 * Prints to CUPS queues in raw mode. The queue name is resolved against a fresh list of
 * destinations at connect and again at every write, so Conectar only proves the queue exists. Each
 * EnviaString is one whole job: create it, start a raw document, write the bytes, finish; if any
 * step fails the job is cancelled and an error is raised.
 */
#include "pos_device_cups.h"

#include "posprinter/comum/pos_printer_exception.h"

#include <cups/cups.h>

namespace {

struct Destinos {
    cups_dest_t* lista = nullptr;
    int quantidade = 0;
    // Fetches the destinations over the default connection; the count returned bounds every loop
    // over lista, and the destructor frees them on every way out, including throws.
    Destinos() { quantidade = cupsGetDests2(CUPS_HTTP_DEFAULT, &lista); }
    ~Destinos() { cupsFreeDests(quantidade, lista); }
};

}  // namespace

QStringList TPosDeviceCups::FilasInstaladas() {
    Destinos d;
    QStringList nomes;
    for (int i = 0; i < d.quantidade; ++i) {
        // Entries with an instance are variants of a queue already listed, so each queue name
        // appears once.
        if (!d.lista[i].instance) {
            nomes << QString::fromUtf8(d.lista[i].name);
        }
    }
    return nomes;
}

QString TPosDeviceCups::resolveFila() const {
    QString nome = porta_;
    if (nome.startsWith("RAW:", Qt::CaseInsensitive)) {
        nome = nome.mid(4);
    }
    Destinos d;
    // "*" takes the default queue, or the first one when none is marked default; with no queues at
    // all it raises.
    if (nome == "*") {
        for (int i = 0; i < d.quantidade; ++i) {
            if (d.lista[i].is_default) {
                return QString::fromUtf8(d.lista[i].name);
            }
        }
        if (d.quantidade == 0) {
            throw EPosPrinterException("Erro Nenhuma impressora Padrão foi detectada");
        }
        return QString::fromUtf8(d.lista[0].name);
    }
    for (int i = 0; i < d.quantidade; ++i) {
        // An installed name must match exactly, case included.
        if (QString::fromUtf8(d.lista[i].name) == nome) {
            return nome;
        }
    }
    // A network name (\\server\queue) names the queue after the server.
    if (nome.startsWith("\\\\")) {
        // "\\\\srv\\Caixa" splits on backslashes into "", "", "srv", "Caixa"; field 3 onward gives
        // "Caixa", matched without case, and the installed spelling is returned.
        const QString fila = nome.section(u'\\', 3);
        for (int i = 0; i < d.quantidade; ++i) {
            if (QString::fromUtf8(d.lista[i].name).compare(fila, Qt::CaseInsensitive) == 0) {
                return QString::fromUtf8(d.lista[i].name);
            }
        }
    }
    throw EPosPrinterException(QString("Impressora não encontrada [%1]").arg(nome));
}

void TPosDeviceCups::Conectar(const QString& porta, int timeOutMs) {
    TPosDeviceClass::Conectar(porta, timeOutMs);
    // The name is discarded; only the exception for an unknown queue matters here.
    resolveFila();
}

void TPosDeviceCups::EnviaString(const QByteArray& bytes) {
    const QByteArray fila = resolveFila().toUtf8();
    const QByteArray documento =
        (Dispositivo.NomeDocumento.isEmpty() ? QString("TPosDevice") : Dispositivo.NomeDocumento)
            .toUtf8();
    // Zero means CUPS made no job, e.g. the queue is gone or refuses jobs.
    const int trabalho =
        cupsCreateJob(CUPS_HTTP_DEFAULT, fila.constData(), documento.constData(), 0, nullptr);
    if (trabalho == 0) {
        throw EPosPrinterException(
            QString("Impressora não encontrada [%1]: %2")
                .arg(QString::fromUtf8(fila), QString::fromUtf8(cupsLastErrorString())));
    }
    // The final 1 marks this as the last document of the job; CONTINUE means the server is waiting
    // for data.
    bool ok = cupsStartDocument(CUPS_HTTP_DEFAULT, fila.constData(), trabalho,
                                documento.constData(), CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE;
    // Skipped after a failed start, so no data goes to a job that never opened.
    ok = ok && cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(),
                                    static_cast<size_t>(bytes.size())) == HTTP_STATUS_CONTINUE;
    // Called even after a failure so the open request is closed before the job is cancelled.
    const bool terminou = cupsFinishDocument(CUPS_HTTP_DEFAULT, fila.constData()) == IPP_STATUS_OK;
    if (!ok || !terminou) {
        // Read before cupsCancelJob2, which makes its own request and reports through the same
        // error slot.
        const QString erro = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, fila.constData(), trabalho, 0);
        throw EPosPrinterException(
            QString("Erro ao enviar dados para a porta: %1 (%2)").arg(porta_, erro));
    }
}
