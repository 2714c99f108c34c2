/*
 * Runs a private server through scripts/db in a temporary folder. The constructor starts it and
 * reads the root password it wrote, Para and Inicia stop and start it, and Congela and Descongela
 * suspend and resume its process by signal. The pid comes from mysqld.pid in the data folder,
 * which a `dados` file can point elsewhere. The destructor resumes and drops the server and
 * swallows any errors.
 */
#include "servidor_proprio.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <stdexcept>

namespace {

// Whether every thread of the process has stopped: a SIGSTOP is only queued by kill(), and a
// server thread running on the other core can still answer a statement meanwhile.
bool todasAsLinhasParadas(qint64 pid) {
    const QString tarefas = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList linhas = QDir(tarefas).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& linha : linhas) {
        QFile estado(tarefas + "/" + linha + "/stat");
        if (!estado.open(QIODevice::ReadOnly)) {
            continue;  // a thread that ended meanwhile
        }
        const QByteArray texto = estado.readAll();
        // The state comes after the last ')', since the name inside may contain one: in "123
        // (mysqld) T ..." it is the T two places on.
        const qsizetype fim = texto.lastIndexOf(')');
        if (fim < 0 || fim + 2 >= texto.size() || texto.at(fim + 2) != 'T') {
            return false;
        }
    }
    // An empty task list, as when the process is gone, counts as not stopped.
    return !linhas.isEmpty();
}

}  // namespace

ServidorProprio::ServidorProprio() : ServidorProprio(QString()) {}

ServidorProprio::ServidorProprio(const QString& pastaTls)
    : pasta_(QStringLiteral("/tmp/pdv-servidor-XXXXXX")) {
    if (!pastaTls.isEmpty()) {
        QDir().mkpath(pasta_.filePath("tls"));
        for (const char* nome : {"ca.pem", "servidor.pem", "servidor.key"}) {
            QFile::copy(pastaTls + "/" + nome, pasta_.filePath(QStringLiteral("tls/") + nome));
        }
    }
    // QTemporaryDir creates the folder owner-only; this opens it to group and others for reading
    // and entering.
    QFile::setPermissions(pasta_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
    Inicia();
    dados_.pasta = pasta_.path();
    dados_.socket = pasta_.filePath("mysqld.sock");
    QFile senha(pasta_.filePath("senha"));
    if (!senha.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the private server wrote no password");
    }
    dados_.senhaRoot = QString::fromUtf8(senha.readAll()).trimmed();
    dados_.porSocket = true;
}

ServidorProprio::~ServidorProprio() {
    // Resumed first so a frozen server can still be dropped; errors are swallowed because a
    // throwing destructor would end the program.
    try {
        Descongela();
        executa("drop");  // its files would outlive the temporary folder
    } catch (const std::exception&) {
    }
}

void ServidorProprio::executa(const QString& comando) {
    QProcess p;
    p.start(CaminhoFonte("scripts/db"), {comando, pasta_.path()});
    // Fails on a 60 s timeout or a non-zero exit, with the script's error output in the message.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        throw std::runtime_error("scripts/db " + comando.toStdString() + ": " +
                                 p.readAllStandardError().toStdString());
    }
}

qint64 ServidorProprio::pid() const {
    QString pasta = pasta_.path();
    QFile dados(pasta_.filePath("dados"));
    if (dados.open(QIODevice::ReadOnly)) {
        pasta = QString::fromUtf8(dados.readLine()).trimmed();
    }
    QFile f(pasta + "/mysqld.pid");
    if (!f.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("no pid file of the private server");
    }
    return f.readAll().trimmed().toLongLong();
}

int ServidorProprio::Porta() const {
    QFile porta(pasta_.filePath("port"));
    return porta.open(QIODevice::ReadOnly) ? porta.readAll().trimmed().toInt() : 0;
}

void ServidorProprio::Para() {
    executa("stop");
}

void ServidorProprio::Inicia() {
    executa("start");
}

void ServidorProprio::Congela() {
    const qint64 processo = pid();
    ::kill(static_cast<pid_t>(processo), SIGSTOP);
    // Set before the wait so Descongela still resumes the process if the wait throws.
    congelado_ = true;
    QElapsedTimer relogio;
    relogio.start();
    // Checks every millisecond, for at most 10 s.
    while (!todasAsLinhasParadas(processo)) {
        if (relogio.elapsed() > 10000) {
            throw std::runtime_error("the private server did not stop on SIGSTOP");
        }
        QThread::msleep(1);
    }
}

void ServidorProprio::Descongela() {
    if (congelado_) {
        ::kill(static_cast<pid_t>(pid()), SIGCONT);
        congelado_ = false;
    }
}
