#include "conexao.h"

#include "erro_banco.h"

#include <QAtomicInt>
#include <QSqlError>

namespace {
QAtomicInt contadorConexoes;
}

Conexao::Conexao()
    : nome_(QStringLiteral("conexao-%1").arg(contadorConexoes.fetchAndAddRelaxed(1))),
      banco_(QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome_)) {}

Conexao::~Conexao() {
    preparadas_.clear();
    banco_.close();
    banco_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(nome_);
}

void Conexao::Connect() {
    if (BeforeConnect) {
        BeforeConnect();
    }
    preparadas_.clear();
    banco_.close();
    perdida_ = false;
    banco_.setHostName(Server);
    banco_.setPort(Port);
    banco_.setDatabaseName(Database);
    banco_.setUserName(Username);
    banco_.setPassword(Password);
    const int t = TempoLimiteConexaoSegundos;
    QString opcoes = QStringLiteral(
                         "MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                         "MYSQL_OPT_WRITE_TIMEOUT=%2")
                         .arg(t)
                         .arg(6 * t);
    if (!Socket.isEmpty()) {
        if (Socket.contains(u';')) {  // it would add options of its own to the connection
            throw ErroBanco(QStringLiteral("Caminho de socket inválido: %1").arg(Socket));
        }
        opcoes += QStringLiteral(";UNIX_SOCKET=") + Socket;
    }
    banco_.setConnectOptions(opcoes);
    if (!banco_.open()) {
        throw ErroBanco::De(banco_.lastError());
    }
    ++geracao_;
    if (AfterConnect) {
        AfterConnect();
    }
}

void Conexao::Disconnect() {
    preparadas_.clear();
    banco_.close();
    perdida_ = false;
}

void Conexao::RegistraErro(int codigoServidor) {
    // 2006: server has gone away; 2013: lost connection during query; 4031: idle client dropped.
    if (codigoServidor == 2006 || codigoServidor == 2013 || codigoServidor == 4031) {
        perdida_ = true;
    }
}

void Conexao::ReconectaSePerdida() {
    if (!perdida_) {
        return;
    }
    perdida_ = false;
    try {
        Connect();
    } catch (...) {
        perdida_ = true;
        throw;
    }
}

bool Conexao::Connected() const {
    return banco_.isOpen();
}

void Conexao::NotificaExecucao(const QString& texto) const {
    if (AoExecutar) {
        AoExecutar(texto);
    }
}

Conexao::Preparada& Conexao::Prepara(const QString& texto) {
    auto it = preparadas_.find(texto);
    if (it == preparadas_.end()) {
        auto preparada = std::make_shared<Preparada>(banco_);
        preparada->consulta.setForwardOnly(true);
        if (!preparada->consulta.prepare(texto)) {
            const ErroBanco erro = ErroBanco::De(preparada->consulta.lastError());
            RegistraErro(erro.Codigo());
            throw erro;
        }
        it = preparadas_.insert(texto, preparada);
    }
    return **it;
}
