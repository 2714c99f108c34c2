#include "conexao.h"

#include "erro_banco.h"
#include "valores_no_texto.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {
QAtomicInt contadorConexoes;

// What the driver binds as null: no value, or a null text, date or time.
bool nulo(const QVariant& valor) {
    if (valor.isNull()) {
        return true;
    }
    switch (valor.typeId()) {
        case QMetaType::QString:
            return valor.toString().isNull();
        case QMetaType::QByteArray:
            return valor.toByteArray().isNull();
        case QMetaType::QDate:
            return valor.toDate().isNull();
        case QMetaType::QTime:
            return valor.toTime().isNull();
        case QMetaType::QDateTime:
            return valor.toDateTime().isNull();
        default:
            return false;
    }
}

// A value as a literal of the server's SQL, of the type a bound value of it has.
QString literal(const QSqlDriver& driver, const QVariant& valor) {
    if (nulo(valor)) {
        return QStringLiteral("NULL");
    }
    switch (valor.typeId()) {
        case QMetaType::Bool:
            return valor.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return valor.toString();
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = valor.toDouble();
            if (!std::isfinite(d)) {
                return QStringLiteral("NULL");
            }
            // With an exponent the literal is a double, as a bound double is: the server computes
            // and rounds it the same way.
            QString texto = QString::number(d, 'g', QLocale::FloatingPointShortest);
            if (!texto.contains(u'e')) {
                texto += QStringLiteral("e0");
            }
            return texto;
        }
        case QMetaType::QDate:
            return u'\'' + valor.toDate().toString(u"yyyy-MM-dd") + u'\'';
        case QMetaType::QTime:
            return u'\'' + valor.toTime().toString(u"HH:mm:ss.zzz") + u'\'';
        case QMetaType::QDateTime:
            return u'\'' + valor.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz") + u'\'';
        default: {
            // Texts as UTF-8 bytes, which the driver escapes with the client library's routine
            // (mysql_real_escape_string, aware of the connection's character set).
            QSqlField campo(QString(), QMetaType::fromType<QByteArray>());
            campo.setValue(valor.typeId() == QMetaType::QByteArray ? valor.toByteArray()
                                                                   : valor.toString().toUtf8());
            return driver.formatValue(campo);
        }
    }
}

}  // namespace

Conexao::Conexao() : Conexao(false) {}

Conexao::Conexao(bool local)
    : local_(local),
      nome_(QStringLiteral("conexao-%1").arg(contadorConexoes.fetchAndAddRelaxed(1))),
      banco_(QSqlDatabase::addDatabase(local ? QStringLiteral("QSQLITE") : QStringLiteral("QMYSQL"),
                                       nome_)) {}

std::unique_ptr<Conexao> Conexao::ArquivoLocal(const QString& caminho) {
    std::unique_ptr<Conexao> conexao(new Conexao(true));
    conexao->Server = QStringLiteral("local");
    conexao->Database = caminho;
    return conexao;
}

void Conexao::abreArquivoLocal() {
    banco_.setDatabaseName(Database);
    banco_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!banco_.open()) {
        throw ErroBanco(
            QStringLiteral("Arquivo local %1: %2").arg(Database, banco_.lastError().text()));
    }
}

Conexao::~Conexao() {
    preparadas_.clear();
    banco_.close();
    banco_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(nome_);
}

QString Conexao::MensagemSemConexao() const {
    return QStringLiteral(
               "Sem conexão com o servidor de dados (%1). Verifique a rede; a venda em "
               "andamento está preservada.")
        .arg(Server.trimmed());
}

void Conexao::Connect() {
    if (BeforeConnect) {
        BeforeConnect();
    }
    preparadas_.clear();
    adiados_.clear();
    inicioAdiado_ = false;
    lembrancas_.clear();
    banco_.close();
    perdida_ = false;
    // The server in use first, then the others in their order.
    QStringList candidatos{Server};
    const qsizetype atual = Servidores.indexOf(Server);
    for (qsizetype i = 1; i <= Servidores.size(); ++i) {
        const QString& s = Servidores.at((std::max<qsizetype>(atual, 0) + i) % Servidores.size());
        if (!candidatos.contains(s)) {
            candidatos << s;
        }
    }
    // One deadline for the whole attempt, shared by the servers still to try: a server that
    // hangs without refusing takes its share, not the whole wait, and hung servers one after the
    // other never hold a command past the limit. The client library counts whole seconds.
    const QDeadlineTimer prazo{std::chrono::seconds{metadeDoLimite()}};
    for (qsizetype i = 0;; ++i) {
        Server = candidatos.at(i);
        const qint64 restantes = candidatos.size() - i;
        // Rounded up: a server alone keeps the whole of its wait.
        const int segundos =
            static_cast<int>(std::max<qint64>(1, (prazo.remainingTime() / restantes + 999) / 1000));
        try {
            abreComAsSenhas(segundos);
            break;
        } catch (const ErroBanco& e) {
            const bool ultimo = i + 1 == candidatos.size();
            if (!e.SemConexao() || ultimo || prazo.remainingTime() < 500) {
                // Out of time with servers left untried: the next attempt begins with them.
                Server = e.SemConexao() && !ultimo ? candidatos.at(i + 1) : candidatos.first();
                throw;
            }
            qWarning("Servidor de dados %s não responde; tentando %s", qUtf8Printable(Server),
                     qUtf8Printable(candidatos.at(i + 1)));
        }
    }
    ++geracao_;
    if (AfterConnect) {
        AfterConnect();
    }
}

void Conexao::abreComAsSenhas(int segundosParaConectar) {
    try {
        abre(segundosParaConectar);
        return;
    } catch (const ErroBanco& e) {
        if (!e.AcessoNegado() || OutrasSenhas.isEmpty()) {
            throw;
        }
        const QString recusada = Password;
        for (const QString& senha : std::as_const(OutrasSenhas)) {
            if (senha == recusada) {
                continue;
            }
            Password = senha;
            try {
                abre(segundosParaConectar);
                return;
            } catch (const ErroBanco& outra) {
                if (!outra.AcessoNegado()) {
                    Password = recusada;
                    throw;
                }
            }
        }
        Password = recusada;
        throw;
    }
}

// A server (or someone in the way) that answered without TLS gets no statement of the register.
void Conexao::exigeTls() {
    QSqlQuery q(banco_);
    const bool cifrada = q.exec(QStringLiteral("show session status like 'Ssl_cipher'")) &&
                         q.next() && !q.value(1).toString().isEmpty();
    q.finish();
    if (cifrada) {
        return;
    }
    banco_.close();
    qWarning("Conexão com %s recusada: o servidor não usou TLS (CA=%s)", qUtf8Printable(Server),
             qUtf8Printable(CA));
    RegistraErro(2026);
    throw ErroBanco(QStringLiteral("O servidor de dados %1 não ofereceu conexão segura (TLS), que "
                                   "este caixa exige (CA em pdv-lumira.conf).")
                        .arg(Server.trimmed()),
                    2026);
}

int Conexao::metadeDoLimite() const {
    return std::max(1, TempoLimiteConexaoSegundos / 2);
}

void Conexao::abre(int segundosParaConectar) {
    banco_.close();
    if (local_) {
        abreArquivoLocal();
        return;
    }
    // "HOST:PORT" names a server on a port of its own (nodes of a cluster on one machine).
    static const QRegularExpression comPorta(QStringLiteral("^([^:]+):([0-9]{1,5})$"));
    const QRegularExpressionMatch m = comPorta.match(Server.trimmed());
    banco_.setHostName(m.hasMatch() ? m.captured(1) : Server);
    banco_.setPort(m.hasMatch() ? m.captured(2).toInt() : Port);
    banco_.setDatabaseName(Database);
    banco_.setUserName(Username);
    banco_.setPassword(Password);
    // Each wait is half the limit: a statement whose first read times out may be repeated once
    // on a new connection (Query::Open), and connecting again within a command and the read
    // that follows stay within the limit. Connecting (up to the server's greeting) takes this
    // server's share of the attempt.
    QString opcoes = QStringLiteral(
                         "MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;"
                         "MYSQL_OPT_WRITE_TIMEOUT=%2")
                         .arg(std::min(segundosParaConectar, metadeDoLimite()))
                         .arg(metadeDoLimite());
    if (!Socket.isEmpty()) {
        if (Socket.contains(u';')) {  // it would add options of its own to the connection
            throw ErroBanco(QStringLiteral("Caminho de socket inválido: %1").arg(Socket));
        }
        opcoes += QStringLiteral(";UNIX_SOCKET=") + Socket;
    }
    const bool pelaRede = m.hasMatch() || Server.trimmed() != QLatin1String("localhost");
    if (!CA.isEmpty() && pelaRede) {
        if (CA.contains(u';')) {
            throw ErroBanco(QStringLiteral("Caminho de CA inválido: %1").arg(CA));
        }
        // The client library then checks the server's certificate against it (and refuses one
        // of another authority), but accepts a server that offers no TLS at all: see below.
        opcoes += QStringLiteral(";SSL_CA=") + CA;
    }
    banco_.setConnectOptions(opcoes);
    if (!banco_.open()) {
        const ErroBanco erro = ErroBanco::De(banco_.lastError());
        if (erro.SemConexao()) {
            // Where the register tried, in its own words: the client library's text (English,
            // and "local socket" for a TCP port too) says neither.
            const QString onde =
                pelaRede ? QStringLiteral("%1, porta %2").arg(banco_.hostName()).arg(banco_.port())
                         : QStringLiteral("pelo socket local%1")
                               .arg(Socket.isEmpty() ? QString() : QStringLiteral(" ") + Socket);
            qWarning("Conexão com o servidor de dados %s falhou (erro %d): %s",
                     qUtf8Printable(onde), erro.Codigo(),
                     qUtf8Printable(pelaRede ? QStringLiteral("sem resposta ou recusada")
                                             : QStringLiteral("o servidor não está no socket")));
            constexpr int kTlsFalhou = 2026;
            if (erro.Codigo() == kTlsFalhou) {
                throw ErroBanco(
                    QStringLiteral("A conexão segura (TLS) com o servidor de dados %1 falhou: o "
                                   "certificado do servidor não é da autoridade certificadora da "
                                   "loja (CA em pdv-lumira.conf), ou o TLS não pôde ser "
                                   "combinado.")
                        .arg(Server.trimmed()),
                    kTlsFalhou);
            }
            throw ErroBanco(MensagemSemConexao(), erro.Codigo());
        }
        throw erro;
    }
    if (!CA.isEmpty() && pelaRede) {
        exigeTls();
    }
    // The server's side of the same limits. A lock is waited for a second less than the
    // register waits for a reply, so that the server answers (and the cashier hears of it)
    // before the register gives up on the connection, even in a command that first had to
    // connect again; a session left idle inside a transaction (its register gone with a cut) is
    // ended by the server, so its locks never hold the other registers up.
    const int limite = std::max(1, TempoLimiteConexaoSegundos);
    QSqlQuery sessao(banco_);
    sessao.exec(QStringLiteral("set session innodb_lock_wait_timeout=%1, "
                               "idle_transaction_timeout=%2")
                    .arg(std::max(1, metadeDoLimite() - 1))
                    .arg(4 * limite));
    // On a cluster node, a read waits until the node has applied what the other nodes committed
    // before it: after moving to another node the register reads its own last writes. A server
    // without the cluster refuses the setting or ignores it.
    if (!sessao.exec(QStringLiteral("set session wsrep_sync_wait=1")) ||
        !sessao.exec(QStringLiteral("select @@wsrep_on")) || !sessao.next() ||
        sessao.value(0).toInt() != 1) {
        return;
    }
    // A node still joining the others takes connections but refuses work (1047): the register
    // goes on to the next node now rather than at its next command.
    constexpr int kNoNaoPronto = 1047;
    if (sessao.exec(QStringLiteral("show status like 'wsrep_ready'")) && sessao.next() &&
        sessao.value(1).toString() != QLatin1String("ON")) {
        qWarning("Servidor de dados %s ainda não está pronto no cluster", qUtf8Printable(Server));
        sessao.finish();
        banco_.close();
        throw ErroBanco(MensagemSemConexao(), kNoNaoPronto);
    }
}

void Conexao::CopiaParametros(const Conexao& outra) {
    Server = outra.Server;
    Servidores = outra.Servidores;
    Port = outra.Port;
    Database = outra.Database;
    Username = outra.Username;
    Password = outra.Password;
    OutrasSenhas = outra.OutrasSenhas;
    Socket = outra.Socket;
    CA = outra.CA;
    TempoLimiteConexaoSegundos = outra.TempoLimiteConexaoSegundos;
}

void Conexao::Disconnect() {
    preparadas_.clear();
    adiados_.clear();
    inicioAdiado_ = false;
    banco_.close();
    perdida_ = false;
}

void Conexao::RegistraErro(int codigoServidor) {
    if (ErroBanco::DeConexao(codigoServidor)) {
        perdida_ = true;
    }
}

bool Conexao::HaTempoParaRepetir(const QElapsedTimer& desde) const {
    return desde.elapsed() < 250;
}

ErroBanco Conexao::Falha(const QSqlError& erro) {
    const ErroBanco e = ErroBanco::De(erro);
    RegistraErro(e.Codigo());
    if (e.SemConexao()) {
        return ErroBanco(MensagemSemConexao(), e.Codigo());
    }
    // Another register holds the row longer than allowed, or the two crossed (a deadlock, or a
    // cluster's write conflict) more often than a command may try again: the cashier tries again.
    constexpr int kEsperaPorTrava = 1205;
    constexpr int kDeadlock = 1213;
    if (e.Codigo() == kEsperaPorTrava || e.Codigo() == kDeadlock) {
        return ErroBanco(QStringLiteral("O servidor de dados (%1) está ocupado com outra venda. "
                                        "Tente de novo; a venda em andamento está preservada.")
                             .arg(Server.trimmed()),
                         e.Codigo());
    }
    return e;
}

void Conexao::ReconectaSePerdida() {
    if (!perdida_) {
        return;
    }
    if (emTransacao_) {
        // The transaction went with the connection: none of its statements may run on a new
        // one (they would commit one by one). It ends, and is run again whole or not at all.
        throw ErroBanco(MensagemSemConexao(), 2006);
    }
    perdida_ = false;
    try {
        Connect();
    } catch (...) {
        perdida_ = true;
        throw;
    }
    if (AoReconectar) {
        AoReconectar();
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

QString Conexao::ComValores(const QString& sql, const QHash<QString, QVariant>& valores) const {
    const QSqlDriver& driver = *banco_.driver();
    return EscreveValores(
        sql, [&](const QString& nome) { return literal(driver, valores.value(nome)); });
}

void Conexao::Adia(const QString& sqlComValores, const QString& rotulo) {
    if (!emTransacao_ || local_) {
        QSqlQuery consulta(banco_);
        Envia(consulta, sqlComValores, rotulo);
        SemResultadoAMais(consulta, rotulo);
        return;
    }
    adiados_.push_back({sqlComValores, rotulo});
}

void Conexao::AdiaLeitura(const QString& sqlComValores, const QString& rotulo, const void* dono,
                          std::function<void(QSqlQuery&)> recebe) {
    adiados_.push_back({sqlComValores, rotulo, dono, std::move(recebe)});
}

void Conexao::EsqueceLeitura(const void* dono) {
    for (Adiado& a : adiados_) {
        if (a.dono == dono) {
            a.recebe = nullptr;
        }
    }
}

void Conexao::Envia(QSqlQuery& consulta, const QString& sql, const QString& rotulo) {
    const std::vector<Adiado> antes = std::exchange(adiados_, {});
    inicioAdiado_ = false;
    QString lote;
    for (const Adiado& a : antes) {
        lote += a.sql + QStringLiteral(";\n");
    }
    lote += sql;
    // The statement the server refused is named: the first it did not run (none after it ran).
    auto recusado = [&](size_t i) {
        const ErroBanco e = ErroBanco::De(consulta.lastError());
        qWarning("Comando \"%s\" recusado pelo servidor %s: %s",
                 qUtf8Printable(i < antes.size() ? antes[i].rotulo : rotulo),
                 qUtf8Printable(Server), qUtf8Printable(e.ParaLog()));
        return Falha(consulta.lastError());
    };
    consulta = QSqlQuery(banco_);
    consulta.setForwardOnly(true);
    if (!consulta.exec(lote)) {
        throw recusado(0);
    }
    for (size_t i = 0; i < antes.size(); ++i) {
        if (antes[i].recebe) {
            antes[i].recebe(consulta);
        }
        if (!consulta.nextResult()) {
            throw recusado(i + 1);
        }
    }
}

void Conexao::SemResultadoAMais(QSqlQuery& consulta, const QString& rotulo) {
    if (local_) {
        return;
    }
    const bool outro = consulta.nextResult();
    if (!outro && !consulta.lastError().isValid()) {
        return;
    }
    if (!outro) {
        const ErroBanco e = ErroBanco::De(consulta.lastError());
        qWarning("Comando \"%s\" recusado pelo servidor %s: %s", qUtf8Printable(rotulo),
                 qUtf8Printable(Server), qUtf8Printable(e.ParaLog()));
        throw Falha(consulta.lastError());
    }
    qWarning("Comando \"%s\": o servidor %s respondeu com mais resultados do que comandos",
             qUtf8Printable(rotulo), qUtf8Printable(Server));
    throw ErroBanco(
        QStringLiteral("O servidor de dados respondeu ao comando com mais resultados "
                       "do que os pedidos: o comando foi recusado pelo caixa."));
}

void Conexao::IniciaTransacao() {
    if (local_) {
        if (!banco_.transaction()) {
            throw Falha(banco_.lastError());
        }
    } else {
        adiados_ = {{QStringLiteral("start transaction"), QStringLiteral("start transaction")}};
        inicioAdiado_ = true;
    }
    emTransacao_ = true;
}

void Conexao::ConfirmaTransacao() {
    if (local_) {
        if (!banco_.commit()) {
            throw Falha(banco_.lastError());
        }
    } else if (inicioAdiado_ && adiados_.size() == 1) {
        adiados_.clear();  // the transaction did nothing: nothing to confirm
        inicioAdiado_ = false;
    } else {
        QSqlQuery consulta(banco_);
        if (!adiados_.empty()) {
            Adiado ultimo = adiados_.back();
            adiados_.pop_back();
            Envia(consulta, ultimo.sql, ultimo.rotulo);
            if (ultimo.recebe) {
                ultimo.recebe(consulta);
            }
            SemResultadoAMais(consulta, ultimo.rotulo);
        }
        Envia(consulta, QStringLiteral("commit"), QStringLiteral("commit"));
    }
    emTransacao_ = false;
}

void Conexao::DesfazTransacao() {
    const bool enviada = !inicioAdiado_;
    adiados_.clear();
    inicioAdiado_ = false;
    emTransacao_ = false;
    if (local_ || enviada) {
        banco_.rollback();  // a lost connection has rolled back already
    }
}

const Conexao::Lembranca* Conexao::Lembrado(const QString& sqlComValores) const {
    const auto it = lembrancas_.constFind(sqlComValores);
    return it == lembrancas_.cend() ? nullptr : &*it;
}

void Conexao::Lembra(const QString& sqlComValores, Lembranca lembranca) {
    lembrancas_.insert(sqlComValores, std::move(lembranca));
}

Conexao::Preparada& Conexao::Prepara(const QString& texto) {
    auto it = preparadas_.find(texto);
    if (it == preparadas_.end()) {
        auto preparada = std::make_shared<Preparada>(banco_);
        preparada->consulta.setForwardOnly(true);
        if (!preparada->consulta.prepare(texto)) {
            throw Falha(preparada->consulta.lastError());
        }
        it = preparadas_.insert(texto, preparada);
    }
    return **it;
}
