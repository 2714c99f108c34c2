#include "conexao.h"

#include "erro_banco.h"
#include "literal_sql.h"
#include "valores_no_texto.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {
QAtomicInt contadorConexoes;
constexpr int kTlsFalhou = 2026;  // the client library's: TLS could not be agreed or checked

QString semTls(const QString& servidor) {
    return QStringLiteral(
               "O servidor de dados %1 não ofereceu conexão segura (TLS), que este "
               "caixa exige (CA em pdv-lumira.conf).")
        .arg(servidor.trimmed());
}

// Why the client library refused the link, in the register's words: its text names the cause
// ("SSL is required, but the server does not support it"; "Validation of SSL server certificate
// failed" for a name that is not the server's; OpenSSL's own words for the chain).
ErroBanco recusaDoTls(const QString& servidor, const QString& texto) {
    auto diz = [&texto](const char* trecho) {
        return texto.contains(QLatin1String(trecho), Qt::CaseInsensitive);
    };
    if (diz("does not support")) {
        return ErroBanco(semTls(servidor), kTlsFalhou, texto);
    }
    QString causa;
    if (diz("Validation of SSL server certificate")) {
        causa = QStringLiteral(
                    "o certificado do servidor foi feito para outro nome, não para %1 "
                    "(o nome do servidor em sys.txt)")
                    .arg(servidor.section(u':', 0, 0));
    } else if (diz("expired")) {
        causa = QStringLiteral(
            "o certificado do servidor venceu (refaça-o com pdv-lumira-banco "
            "--tls no servidor)");
    } else {
        causa = QStringLiteral(
            "o certificado do servidor não é da autoridade certificadora da "
            "loja (CA em pdv-lumira.conf), ou o TLS não pôde ser combinado");
    }
    return ErroBanco(QStringLiteral("A conexão segura (TLS) com o servidor de dados %1 falhou: %2.")
                         .arg(servidor, causa),
                     kTlsFalhou, texto);
}

}  // namespace

Conexao::Conexao() : Conexao(false) {}

Conexao::Conexao(bool local)
    : local_(local),
      nome_(QStringLiteral("conexao-%1").arg(contadorConexoes.fetchAndAddRelaxed(1))),
      banco_(local ? QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome_) : QSqlDatabase()) {
}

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
    if (local_) {
        banco_.close();
        banco_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome_);
    }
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
    ligacao_.Fecha();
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

// The link's own socket is encrypted: the client library was asked to insist, and this holds it
// to that.
void Conexao::exigeTls() {
    if (!ligacao_.Cifra().isEmpty()) {
        return;
    }
    ligacao_.Fecha();
    RegistraErro(kTlsFalhou);
    throw ErroBanco(semTls(Server), kTlsFalhou);
}

int Conexao::metadeDoLimite() const {
    return std::max(1, TempoLimiteConexaoSegundos / 2);
}

void Conexao::abre(int segundosParaConectar) {
    if (local_) {
        banco_.close();
        abreArquivoLocal();
        return;
    }
    abreServidor(segundosParaConectar);
    // The server's side of the same limits. A lock is waited for a second less than the
    // register waits for a reply, so that the server answers (and the cashier hears of it)
    // before the register gives up on the connection, even in a command that first had to
    // connect again; a session left idle inside a transaction (its register gone with a cut) is
    // ended by the server, so its locks never hold the other registers up.
    const int limite = std::max(1, TempoLimiteConexaoSegundos);
    ligacao_.Envia(QStringLiteral("set session innodb_lock_wait_timeout=%1, "
                                  "idle_transaction_timeout=%2")
                       .arg(std::max(1, metadeDoLimite() - 1))
                       .arg(4 * limite));
    // Whether the server is a cluster's node is asked before anything waits for the cluster: a
    // node cut off from the others answers, but refuses every read that waits (1205) and every
    // statement of work (1047). Such a node, or one still joining, is left for the next one now,
    // rather than taken for a server alone.
    noCluster_ = false;
    constexpr int kNoNaoPronto = 1047;
    constexpr int kVariavelDesconhecida = 1193;  // a server built without the cluster
    auto naoPronto = [this] {
        qWarning("Servidor de dados %s não está pronto no cluster (%s)", qUtf8Printable(Server),
                 qUtf8Printable(ligacao_.UltimoErro().texto));
        ligacao_.Fecha();
        return ErroBanco(MensagemSemConexao(), kNoNaoPronto);
    };
    // A server with the setting on but no cluster's library loaded runs alone.
    if (!ligacao_.Envia(QStringLiteral(
            "select @@wsrep_on = 1 and coalesce(@@wsrep_provider, 'none') <> 'none'"))) {
        if (ligacao_.UltimoErro().codigo == kVariavelDesconhecida) {
            return;
        }
        throw naoPronto();
    }
    if (ligacao_.Atual().linhas.empty() || ligacao_.Atual().linhas.front().at(0).toInt() != 1) {
        return;
    }
    noCluster_ = true;
    if (!ligacao_.Envia(QStringLiteral("show status like 'wsrep_ready'")) ||
        ligacao_.Atual().linhas.empty() ||
        ligacao_.Atual().linhas.front().at(1).toString() != QLatin1String("ON")) {
        throw naoPronto();
    }
    // On a cluster node, a read waits until the node has applied what the other nodes committed
    // before it: after moving to another node the register reads its own last writes.
    if (!ligacao_.Envia(QStringLiteral("set session wsrep_sync_wait=1"))) {
        throw naoPronto();
    }
}

LigacaoServidor::Destino Conexao::destino(int segundosParaConectar) const {
    LigacaoServidor::Destino destino;
    destino.Endereco(Server, Port);
    destino.socket = Socket;
    destino.banco = Database;
    destino.usuario = Username;
    destino.senha = Password;
    // Each wait is half the limit: a statement whose first read times out may be repeated once
    // on a new connection (Query::Open), and connecting again within a command and the read
    // that follows stay within the limit. Connecting (up to the server's greeting) takes this
    // server's share of the attempt.
    destino.segundosParaConectar = std::min(segundosParaConectar, metadeDoLimite());
    destino.segundosParaLerOuEscrever = metadeDoLimite();
    if (destino.host != QLatin1String("localhost")) {
        destino.ca = CA;
        destino.confereNome = ConfereNomeDoServidor;
    }
    return destino;
}

void Conexao::abreServidor(int segundosParaConectar) {
    const LigacaoServidor::Destino destino = this->destino(segundosParaConectar);
    const bool pelaRede = destino.host != QLatin1String("localhost");
    if (ligacao_.Abre(destino)) {
        if (!destino.ca.isEmpty()) {
            exigeTls();
        }
        ultimaRecusa_.clear();
        registraLigacao();
        return;
    }
    const LigacaoServidor::Erro& falha = ligacao_.UltimoErro();
    const ErroBanco erro = ErroBanco::De(falha.codigo, falha.texto);
    if (!erro.SemConexao()) {
        throw erro;
    }
    // Where the register tried and why, in its own words: the client library's text (English)
    // says neither. The same refusal again (an outage retried) is not logged again.
    const QString onde =
        pelaRede ? QStringLiteral("%1, porta %2").arg(destino.host).arg(destino.porta)
                 : QStringLiteral("pelo socket local%1")
                       .arg(Socket.isEmpty() ? QString() : QStringLiteral(" ") + Socket);
    const ErroBanco palavras = falha.codigo == kTlsFalhou && !destino.ca.isEmpty()
                                   ? recusaDoTls(Server.trimmed(), falha.texto)
                                   : ErroBanco(MensagemSemConexao(), erro.Codigo());
    const QString linha =
        QStringLiteral("Conexão com o servidor de dados %1 falhou (erro %2): %3")
            .arg(onde)
            .arg(erro.Codigo())
            .arg(falha.codigo == kTlsFalhou
                     ? palavras.Mensagem()
                     : (pelaRede ? QStringLiteral("sem resposta ou recusada")
                                 : QStringLiteral("o servidor não está no socket")));
    if (linha != ultimaRecusa_) {
        qWarning("%s", qUtf8Printable(linha));
        ultimaRecusa_ = linha;
    }
    throw palavras;
}

// Once per server and cipher: what the technician checks after turning TLS on.
void Conexao::registraLigacao() {
    const QString cifra = ligacao_.Cifra();
    if (cifra.isEmpty()) {
        ligacaoRegistrada_.clear();
        return;
    }
    const QString linha = QStringLiteral(
                              "Conexão segura (TLS, %1) com o servidor de dados %2: certificado da "
                              "autoridade da loja verificado para o nome %3")
                              .arg(cifra, Server.trimmed(), Server.trimmed().section(u':', 0, 0));
    if (linha != ligacaoRegistrada_) {
        qInfo("%s", qUtf8Printable(linha));
        ligacaoRegistrada_ = linha;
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
    ConfereNomeDoServidor = outra.ConfereNomeDoServidor;
    ArquivoCredenciais = outra.ArquivoCredenciais;
    TempoLimiteConexaoSegundos = outra.TempoLimiteConexaoSegundos;
}

void Conexao::Disconnect() {
    preparadas_.clear();
    adiados_.clear();
    inicioAdiado_ = false;
    banco_.close();
    ligacao_.Fecha();
    perdida_ = false;
}

void Conexao::RegistraErro(int codigoServidor) {
    // A statement larger than the server takes is refused, and the server closes the connection.
    constexpr int kPacoteGrandeDemais = 1153;
    if (ErroBanco::DeConexao(codigoServidor) || codigoServidor == kPacoteGrandeDemais) {
        perdida_ = true;
    }
}

bool Conexao::HaTempoParaRepetir(const QElapsedTimer& desde) const {
    return desde.elapsed() < 250;
}

ErroBanco Conexao::Falha(const QSqlError& erro) {
    return Falha(ErroBanco::De(erro));
}

ErroBanco Conexao::Falha(const ErroBanco& e) {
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

bool Conexao::Connected() const {
    return local_ ? banco_.isOpen() : ligacao_.Aberta();
}

void Conexao::ExecutaTexto(const QString& sql) {
    NotificaExecucao(sql);
    if (local_) {
        QSqlQuery consulta(banco_);
        if (!consulta.exec(sql)) {
            throw Falha(consulta.lastError());
        }
        return;
    }
    const QString rotulo = sql.trimmed().left(60);
    Envia(sql, rotulo);
    SemResultadoAMais(rotulo);
}

void Conexao::NotificaExecucao(const QString& texto) const {
    if (AoExecutar) {
        AoExecutar(texto);
    }
}

QString Conexao::ComValores(const QString& sql, const QHash<QString, QVariant>& valores) const {
    const LigacaoServidor* ligacao = local_ ? nullptr : &ligacao_;
    return EscreveValores(
        sql, [&](const QString& nome) { return LiteralSql(ligacao, valores.value(nome)); });
}

void Conexao::Adia(const QString& sqlComValores, const QString& rotulo) {
    if (!emTransacao_) {
        Envia(sqlComValores, rotulo);
        SemResultadoAMais(rotulo);
        return;
    }
    adiados_.push_back({sqlComValores, rotulo});
}

void Conexao::AdiaLeitura(const QString& sqlComValores, const QString& rotulo, const void* dono,
                          std::function<void(Resposta&)> recebe) {
    adiados_.push_back({sqlComValores, rotulo, dono, std::move(recebe)});
}

void Conexao::EsqueceLeitura(const void* dono) {
    for (Adiado& a : adiados_) {
        if (a.dono == dono) {
            a.recebe = nullptr;
        }
    }
}

// The statement the server refused, named in the log (none after it ran).
ErroBanco Conexao::recusa(const QString& rotulo) {
    const LigacaoServidor::Erro& falha = ligacao_.UltimoErro();
    const ErroBanco e = ErroBanco::De(falha.codigo, falha.texto);
    qWarning("Comando \"%s\" recusado pelo servidor %s: %s", qUtf8Printable(rotulo),
             qUtf8Printable(Server), qUtf8Printable(e.ParaLog()));
    return Falha(e);
}

void Conexao::Envia(const QString& sql, const QString& rotulo) {
    const std::vector<Adiado> antes = comGuardas(std::exchange(adiados_, {}));
    inicioAdiado_ = false;
    QString lote;
    // Each statement's end on a line of its own: a comment on a statement's last line ends there.
    for (const Adiado& a : antes) {
        lote += a.sql + QStringLiteral("\n;\n");
    }
    lote += sql;
    auto rotuloDo = [&](size_t i) { return i < antes.size() ? antes[i].rotulo : rotulo; };
    if (!ligacao_.Envia(lote)) {
        throw recusa(rotuloDo(0));
    }
    for (size_t i = 0; i < antes.size(); ++i) {
        notaEscrita();
        if (antes[i].recebe) {
            antes[i].recebe(ligacao_.Atual());
        }
        if (!ligacao_.Proxima()) {
            throw recusa(rotuloDo(i + 1));
        }
    }
    notaEscrita();
}

void Conexao::ProximaResposta(const QString& rotulo) {
    if (!ligacao_.Proxima()) {
        throw recusa(rotulo);
    }
    notaEscrita();
}

void Conexao::SemResultadoAMais(const QString& rotulo) {
    if (local_) {
        return;
    }
    if (!ligacao_.Proxima()) {
        if (ligacao_.UltimoErro().codigo == 0) {
            return;
        }
        throw recusa(rotulo);
    }
    // A procedure's rows are followed by its status, a result without columns of its own.
    if (rotulo.startsWith(QLatin1String("call "), Qt::CaseInsensitive) &&
        ligacao_.Atual().nomes.isEmpty() && !ligacao_.Proxima() &&
        ligacao_.UltimoErro().codigo == 0) {
        return;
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
        if (noCluster_) {
            iniciaNoCluster();
        }
        adiadosDoInicio_ = adiados_.size();
    }
    emTransacao_ = true;
}

void Conexao::ConfirmaTransacao(bool comOsComandos) {
    if (local_) {
        if (!banco_.commit()) {
            throw Falha(banco_.lastError());
        }
    } else if (inicioAdiado_ && adiados_.size() == adiadosDoInicio_) {
        adiados_.clear();  // the transaction did nothing: nothing to confirm
        inicioAdiado_ = false;
    } else if (comOsComandos) {
        enviaCommit();
    } else {
        if (!adiados_.empty()) {
            Adiado ultimo = adiados_.back();
            adiados_.pop_back();
            Envia(ultimo.sql, ultimo.rotulo);
            if (ultimo.recebe) {
                ultimo.recebe(ligacao_.Atual());
            }
            SemResultadoAMais(ultimo.rotulo);
        }
        enviaCommit();
    }
    emTransacao_ = false;
}

void Conexao::DesfazTransacao() {
    const bool enviada = !inicioAdiado_;
    adiados_.clear();
    inicioAdiado_ = false;
    emTransacao_ = false;
    if (local_) {
        banco_.rollback();
    } else if (enviada && !perdida_) {  // a lost connection has rolled back already
        if (noCluster_) {
            desfazNoCluster();
        } else {
            ligacao_.Envia(QStringLiteral("rollback"));
        }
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
