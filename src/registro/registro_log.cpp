/*
 * Sends every Qt message to a log file that rotates by size, then on to the handler that was
 * installed before. Instala stores the path, the size limit and the copy count in one process-wide
 * Registro and installs escreve as the handler. DefineCaixa and DefineVenda set the labels that
 * each line carries. One mutex guards all of this state, so threads that write messages or change
 * labels do not interleave.
 */
#include "registro_log.h"

#include "pasta_do_dono.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcessEnvironment>

namespace {

// An empty caminho means no file is written, and a limite of 0 turns rotation off. anterior
// receives every message after the file line.
struct Registro {
    QMutex trava;
    QString caminho;
    qint64 limite = 0;
    int copias = 0;
    QString caixa;
    QString venda;
    QtMessageHandler anterior = nullptr;
};

Registro& registro() {
    static Registro r;
    return r;
}

const char* nivel(QtMsgType tipo) {
    switch (tipo) {
        case QtDebugMsg:
            return "DEPURAÇÃO";
        case QtInfoMsg:
            return "INFO";
        case QtWarningMsg:
            return "AVISO";
        case QtCriticalMsg:
            return "ERRO";
        case QtFatalMsg:
            return "FATAL";
    }
    return "";
}

// The oldest copy goes, each other moves one place up, the file becomes .1.
void gira(const Registro& r) {
    // With copias 3: .3 is removed, .2 becomes .3, .1 becomes .2, and the live file becomes .1, so
    // the next open starts an empty file.
    QFile::remove(r.caminho + QStringLiteral(".%1").arg(r.copias));
    for (int i = r.copias - 1; i >= 1; --i) {
        QFile::rename(r.caminho + QStringLiteral(".%1").arg(i),
                      r.caminho + QStringLiteral(".%1").arg(i + 1));
    }
    QFile::rename(r.caminho, r.caminho + QStringLiteral(".1"));
}

void escreve(QtMsgType tipo, const QMessageLogContext& contexto, const QString& mensagem) {
    Registro& r = registro();
    {
        QMutexLocker trava(&r.trava);
        if (!r.caminho.isEmpty()) {
            // The size is checked before writing, so the file can pass the limit by the one line
            // written while it was still below it.
            if (r.limite > 0 && QFileInfo(r.caminho).size() >= r.limite) {
                gira(r);
            }
            QFile arquivo(r.caminho);
            const bool novo = !arquivo.exists();
            if (arquivo.open(QIODevice::Append | QIODevice::Text)) {
                if (novo) {
                    // Only a file that this call creates is narrowed to its owner; an existing
                    // file keeps its mode.
                    arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                }
                QString linha = QDateTime::currentDateTime().toString(
                    QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
                if (!r.caixa.isEmpty()) {
                    linha += QStringLiteral(" caixa ") + r.caixa;
                }
                if (!r.venda.isEmpty()) {
                    linha += QStringLiteral(" venda ") + r.venda;
                }
                // Newlines inside a message become " | ", so each message stays on one line of the
                // file.
                linha += u' ' + QString::fromUtf8(nivel(tipo)) + QStringLiteral(": ") +
                         QString(mensagem).replace(u'\n', QStringLiteral(" | ")) + u'\n';
                arquivo.write(linha.toUtf8());
            }
        }
    }
    if (r.anterior) {
        r.anterior(tipo, contexto, mensagem);
    }
}

}  // namespace

namespace RegistroLog {

QString CaminhoPadrao() {
    QString estado =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_STATE_HOME"));
    if (estado.isEmpty()) {
        estado = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return estado + QStringLiteral("/pdv-lumira/pdv-lumira.log");
}

void Instala(const QString& caminho, qint64 limiteBytes, int copias) {
    try {
        PastaSoDoDono(QFileInfo(caminho).absolutePath());
    } catch (const std::exception&) {
        // Nowhere to write: the lines go to the standard error output only.
    }
    Registro& r = registro();
    {
        QMutexLocker trava(&r.trava);
        r.caminho = caminho;
        r.limite = limiteBytes;
        r.copias = std::max(1, copias);
    }
    QtMessageHandler anterior = qInstallMessageHandler(escreve);
    // A second Instala gets escreve back; storing that would make escreve call itself without end.
    if (anterior != escreve) {
        r.anterior = anterior;
    }
}

void Desinstala() {
    Registro& r = registro();
    // The earlier handler goes back first; a null one restores Qt's default output.
    qInstallMessageHandler(r.anterior);
    QMutexLocker trava(&r.trava);
    r.caminho.clear();
    r.anterior = nullptr;
}

void DefineCaixa(const QString& codcaixa) {
    QMutexLocker trava(&registro().trava);
    registro().caixa = codcaixa;
}

void DefineVenda(const QString& venda) {
    QMutexLocker trava(&registro().trava);
    registro().venda = venda;
}

}  // namespace RegistroLog
