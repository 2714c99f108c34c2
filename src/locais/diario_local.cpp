#include "diario_local.h"

#include "arquivo_sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <stdexcept>

namespace {

// Each table is created only if missing, so opening an existing journal changes nothing here.
// Columns added later come from kColunasNovas, not from these statements.
const char* const kTabelas[] = {
    "create table if not exists diario (chave text not null)",
    "create table if not exists venda (local integer primary key autoincrement, situacao text not "
    "null, aberta_em text not null, numped integer, erro text)",
    "create table if not exists comando (id integer primary key autoincrement, venda integer not "
    "null references venda(local), tipo text not null, dados text not null, feito_em text not "
    "null)",
    "create index if not exists comando_venda on comando (venda, id)",
    // The drawer's commands taken without the server (an opening, a cash drop or top-up).
    "create table if not exists gaveta (id integer primary key autoincrement, tipo text not "
    "null, dados text not null, feito_em text not null, codusur text, login text, codcaixa "
    "text, entregue integer not null default 0)",
    // The register's drawer as last seen on the server.
    "create table if not exists gaveta_vista (codcaixa text primary key, estado text not null, "
    "visto_em text not null)",
};

// Unknown or empty text reads as Aberta, the state a sale is written with.
DiarioLocal::Situacao situacao(const QString& t) {
    if (t == QLatin1String("encerrada")) {
        return DiarioLocal::Situacao::Encerrada;
    }
    if (t == QLatin1String("cancelada")) {
        return DiarioLocal::Situacao::Cancelada;
    }
    if (t == QLatin1String("entregue")) {
        return DiarioLocal::Situacao::Entregue;
    }
    if (t == QLatin1String("posta_de_lado")) {
        return DiarioLocal::Situacao::PostaDeLado;
    }
    return DiarioLocal::Situacao::Aberta;
}

// A moment as an instant: the till's wall time with its offset from UTC
// ("...T18:00:00.000-03:00"), so that what is compared later never depends on the machine's zone
// of that day. Read back, a time keeps that offset: its wall time is the till's, its instant the
// same anywhere. Times of journals written without an offset are read in the machine's zone.
QString comDeslocamento(const QDateTime& local) {
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// venda() reads these columns by position, 0 to 7, so a column added here must be added there in
// the same place.
constexpr const char* kColunasVenda =
    "select local, situacao, aberta_em, numped, erro, codcaixa, chave_entrega, numero from venda";

DiarioLocal::Venda venda(const QSqlQuery& q) {
    // A null numped or numero reads as 0.
    return {q.value(0).toLongLong(),
            situacao(q.value(1).toString()),
            QDateTime::fromString(q.value(2).toString(), Qt::ISODateWithMs),
            q.value(3).toLongLong(),
            q.value(4).toString(),
            q.value(5).toString(),
            q.value(6).toString(),
            q.value(7).toLongLong()};
}

// Columns that journals of earlier versions lack: table, column, type.
const char* const kColunasNovas[][3] = {
    {"diario", "maquina", "text"},      {"venda", "codcaixa", "text"},
    {"comando", "codusur", "text"},     {"comando", "login", "text"},
    {"comando", "codcaixa", "text"},    {"gaveta", "chave", "text"},
    {"venda", "chave_entrega", "text"}, {"venda", "resolucao", "text"},
    {"venda", "numero", "integer"},
};

}  // namespace

DiarioLocal::DiarioLocal(const QString& caminho) {
    arquivo_ = ArquivoSqlite::AbreDoDono(caminho);
    // Every write on the disk before it is reported done; the reader of another thread (the
    // delivery) never blocks the writer.
    executa(QStringLiteral("pragma journal_mode=wal"));
    executa(QStringLiteral("pragma synchronous=full"));
    // A write waits up to five seconds for another connection's lock before failing.
    executa(QStringLiteral("pragma busy_timeout=5000"));
    // The tables are created without the later columns. acrescentaColunas adds those columns
    // before the diario row is read or inserted, and that insert needs them because it names
    // maquina.
    for (const char* sql : kTabelas) {
        executa(QString::fromLatin1(sql));
    }
    // The register and its delivery thread may open the journal at once.
    EmTransacao([this] { acrescentaColunas(); });
    QSqlQuery q(arquivo_->Banco());
    if (!q.exec(QStringLiteral("select chave, maquina from diario"))) {
        ArquivoSqlite::Falha(q);
    }
    // Only the first row is read: the journal has one key, made once by the insert below.
    if (q.next()) {
        chave_ = q.value(0).toString();
        const bool semMaquina = q.value(1).toString().isEmpty();
        // The select is finished before Adota writes on the same connection.
        q.finish();
        if (semMaquina) {  // made before the machine was recorded: made here
            Adota();
        }
    } else {
        q.finish();
        // A new journal gets a random key and is stamped with this machine.
        chave_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        executa(QStringLiteral("insert into diario (chave, maquina) values (?, ?)"),
                {chave_, MaquinaAtual()});
    }
    // Runs at every opening, after the key is settled, and only changes sales still marked aberta.
    reparaVendasTerminadas();
}

QString DiarioLocal::Venda::Provisorio() const {
    // The daily number is used when there is one, else the row number. Register "3" with numero
    // 143005 gives "C3-143005"; no register, local 12 and no numero give "C12".
    const qint64 n = numero > 0 ? numero : local;
    return codcaixa.isEmpty() ? QStringLiteral("C%1").arg(n)
                              : QStringLiteral("C%1-%2").arg(codcaixa).arg(n);
}

QString DiarioLocal::MaquinaAtual() {
    const QByteArray id = QSysInfo::machineUniqueId();
    // The host name stands in when the system gives no machine id.
    return id.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(id);
}

bool DiarioLocal::DeOutraMaquina() const {
    QSqlQuery q = arquivo_->Consulta(QStringLiteral("select maquina from diario"));
    // True only when a row exists and its recorded machine differs.
    return q.next() && q.value(0).toString() != MaquinaAtual();
}

void DiarioLocal::Adota() {
    executa(QStringLiteral("update diario set maquina = ?"), {MaquinaAtual()});
}

bool DiarioLocal::temColuna(const QString& tabela, const QString& coluna) const {
    QSqlQuery q(arquivo_->Banco());
    // Column 1 of table_info's rows is the column's name.
    if (!q.exec(QStringLiteral("pragma table_info(%1)").arg(tabela))) {
        ArquivoSqlite::Falha(q);
    }
    while (q.next()) {
        if (q.value(1).toString() == coluna) {
            return true;
        }
    }
    return false;
}

void DiarioLocal::acrescentaColunas() {
    // Each missing column is added, and old rows get null in it. Inside EmTransacao, a second
    // opener waits and then finds the column already there.
    for (const auto& [tabela, coluna, tipo] : kColunasNovas) {
        if (!temColuna(QLatin1String(tabela), QLatin1String(coluna))) {
            executa(QStringLiteral("alter table %1 add column %2 %3")
                        .arg(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(tipo)));
        }
    }
}

// A journal written before each step was one transaction may hold a sale whose end command was
// written and whose state was not (a power cut between the two): it ended, and is delivered as
// such instead of coming back open.
void DiarioLocal::reparaVendasTerminadas() {
    const QString ultimo = QStringLiteral(
        "(select tipo from comando where comando.venda = venda.local order by id desc limit 1)");
    // The sale's latest command by id decides: a last 'fecha' makes it encerrada, and a last
    // 'cancela_venda' makes it cancelada; any other command leaves it open.
    executa(
        QStringLiteral("update venda set situacao = 'encerrada' where situacao = 'aberta' and ") +
        ultimo + QStringLiteral(" = 'fecha'"));
    executa(
        QStringLiteral("update venda set situacao = 'cancelada' where situacao = 'aberta' and ") +
        ultimo + QStringLiteral(" = 'cancela_venda'"));
}

void DiarioLocal::EmTransacao(const std::function<void()>& escritas) {
    // begin immediate takes the write lock at the start, waiting up to the busy timeout, rather
    // than at the first write.
    executa(QStringLiteral("begin immediate"));
    try {
        escritas();
        executa(QStringLiteral("commit"));
    } catch (...) {
        // On any exception the transaction is rolled back and the same exception is rethrown.
        QSqlQuery desfaz(arquivo_->Banco());
        desfaz.exec(QStringLiteral("rollback"));
        throw;
    }
}

DiarioLocal::~DiarioLocal() = default;

QString DiarioLocal::CaminhoPadrao() {
    // Uses the user's generic data folder, so each home folder has a journal of its own.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/pdv-lumira/contingencia.sqlite");
}

void DiarioLocal::executa(const QString& sql, const QVariantList& valores) const {
    // The query is dropped: only its success matters, and a failure throws.
    arquivo_->Consulta(sql, valores);
}

QString DiarioLocal::agora() const {
    return comDeslocamento(Agora());
}

qint64 DiarioLocal::AbreVenda() {
    // One moment gives both the stored time and the day's number, so the two never straddle a
    // second or midnight.
    const QDateTime momento = Agora();
    const QString aberta = comDeslocamento(momento);
    QSqlQuery q(arquivo_->Banco());
    q.prepare(QStringLiteral(
        "insert into venda (situacao, aberta_em, codcaixa, numero) values ('aberta', ?, ?, ?)"));
    q.addBindValue(aberta);
    q.addBindValue(autor_.codcaixa);
    // The first ten characters of the offset text are the till's wall date (yyyy-MM-dd), the day
    // that numeroDoDia counts within.
    q.addBindValue(numeroDoDia(momento.time(), aberta.left(10)));
    if (!q.exec()) {
        ArquivoSqlite::Falha(q);
    }
    // The new row's local number: the id that every other method takes as `venda`.
    return q.lastInsertId().toLongLong();
}

// A reinstall loses every file, and a register may write in more than one journal (another home
// folder): what it always has is its clock. The number is the time of day the sale opened
// (HHMMSS), or one past the latest this journal gave the register that day when two sales open
// within a second. Numbers of sales written before this one (their local number) are counted too.
qint64 DiarioLocal::numeroDoDia(const QTime& hora, const QString& dia) const {
    // At 14:30:05 the clock gives 143005. If this register already got 143005 that day, ultimo is
    // 143005 and the sale gets 143006.
    const qint64 doRelogio = hora.hour() * 10000 + hora.minute() * 100 + hora.second();
    QSqlQuery q = arquivo_->Consulta(
        QStringLiteral("select max(coalesce(numero, local)) from venda where coalesce(codcaixa, "
                       "'') = coalesce(?, '') and substr(aberta_em, 1, 10) = ?"),
        {autor_.codcaixa, dia});
    // With no sale that day, max() is null and reads as 0, so a sale opened at 00:00:00 gets 1.
    const qint64 ultimo = q.next() ? q.value(0).toLongLong() : 0;
    return std::max(doRelogio, ultimo + 1);
}

void DiarioLocal::Registra(qint64 venda, const QString& tipo, const QJsonObject& dados) {
    // Each command carries its author (codusur, login, codcaixa) and its time, with the data as
    // compact JSON.
    executa(QStringLiteral("insert into comando (venda, tipo, dados, feito_em, codusur, login, "
                           "codcaixa) values (?, ?, ?, ?, ?, ?, ?)"),
            {venda, tipo, QString::fromUtf8(QJsonDocument(dados).toJson(QJsonDocument::Compact)),
             agora(), autor_.codusur, autor_.login, autor_.codcaixa});
}

QString DiarioLocal::NovaChave() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString DiarioLocal::RegistraGaveta(const QString& tipo, const QJsonObject& dados,
                                    const QString& chave) {
    // A key given by the caller is written as is; without one a new UUID is made. Either way the
    // key is returned.
    const QString propria = chave.isEmpty() ? NovaChave() : chave;
    executa(QStringLiteral("insert into gaveta (tipo, dados, feito_em, codusur, login, codcaixa, "
                           "chave) values (?, ?, ?, ?, ?, ?, ?)"),
            {tipo, QString::fromUtf8(QJsonDocument(dados).toJson(QJsonDocument::Compact)), agora(),
             autor_.codusur, autor_.login, autor_.codcaixa, propria});
    return propria;
}

QList<DiarioLocal::ComandoGaveta> DiarioLocal::GavetaPendente() const {
    // Only commands not yet delivered, in the order they were written.
    QSqlQuery q = arquivo_->Consulta(
        QStringLiteral("select id, tipo, dados, feito_em, codusur, login, codcaixa, chave from "
                       "gaveta where entregue = 0 order by id"));
    QList<ComandoGaveta> comandos;
    while (q.next()) {
        // A row without its own key gets the journal key plus "-g" and its id, so id 7 gives
        // <journal key>-g7. The last field says whether the key was the row's own.
        comandos.push_back({q.value(0).toLongLong(),
                            q.value(1).toString(),
                            QJsonDocument::fromJson(q.value(2).toString().toUtf8()).object(),
                            QDateTime::fromString(q.value(3).toString(), Qt::ISODateWithMs),
                            {q.value(4).toString(), q.value(5).toString(), q.value(6).toString()},
                            // rows of journals written before the commands had keys of their own
                            q.value(7).toString().isEmpty()
                                ? chave_ + QStringLiteral("-g") + q.value(0).toString()
                                : q.value(7).toString(),
                            !q.value(7).toString().isEmpty()});
    }
    return comandos;
}

void DiarioLocal::GuardaGaveta(const QString& codcaixa, const QJsonObject& estado) {
    // One row per register: a newer state replaces the older one.
    executa(QStringLiteral("insert or replace into gaveta_vista (codcaixa, estado, visto_em) "
                           "values (?, ?, ?)"),
            {codcaixa, QString::fromUtf8(QJsonDocument(estado).toJson(QJsonDocument::Compact)),
             agora()});
}

std::optional<QJsonObject> DiarioLocal::GavetaVista(const QString& codcaixa) const {
    QSqlQuery q = arquivo_->Consulta(
        QStringLiteral("select estado from gaveta_vista where codcaixa = ?"), {codcaixa});
    // No row means this journal never saw that drawer on the server.
    if (!q.next()) {
        return std::nullopt;
    }
    return QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
}

void DiarioLocal::MarcaGavetaEntregue(qint64 id) {
    executa(QStringLiteral("update gaveta set entregue = 1 where id = ?"), {id});
}

void DiarioLocal::Encerra(qint64 venda) {
    // The current state is not checked: whatever the sale was, it becomes encerrada.
    executa(QStringLiteral("update venda set situacao = 'encerrada' where local = ?"), {venda});
}

void DiarioLocal::Cancela(qint64 venda) {
    executa(QStringLiteral("update venda set situacao = 'cancelada' where local = ?"), {venda});
}

void DiarioLocal::MarcaEntregue(qint64 venda, qint64 numped) {
    // Clears erro, so Retida turns false, and the new state takes the sale out of Pendentes.
    executa(QStringLiteral("update venda set situacao = 'entregue', numped = ?, erro = null "
                           "where local = ?"),
            {numped, venda});
}

bool DiarioLocal::Retida(qint64 venda) const {
    // Held back means ended but with a delivery error recorded; a null or empty erro both count as
    // none.
    QSqlQuery q = arquivo_->Consulta(
        QStringLiteral("select count(*) from venda where local = ? and situacao in ('encerrada', "
                       "'cancelada') and erro is not null and erro <> ''"),
        {venda});
    return q.next() && q.value(0).toInt() > 0;
}

void DiarioLocal::EntregaComoNova(qint64 venda, const QJsonObject& resolucao) {
    // Applies only to an ended sale: it writes a new delivery key and the resolution and clears
    // the error. A sale in any other state is left as it is, with no error raised.
    executa(QStringLiteral("update venda set chave_entrega = ?, erro = null, resolucao = ? where "
                           "local = ? and situacao in ('encerrada', 'cancelada')"),
            {NovaChave(),
             QString::fromUtf8(QJsonDocument(resolucao).toJson(QJsonDocument::Compact)), venda});
}

void DiarioLocal::PoeDeLado(qint64 venda, const QJsonObject& resolucao) {
    // posta_de_lado is not among the states Pendentes lists, so delivery stops seeing the sale,
    // while the resolution stays with it.
    executa(QStringLiteral("update venda set situacao = 'posta_de_lado', resolucao = ? where "
                           "local = ? and situacao in ('encerrada', 'cancelada')"),
            {QString::fromUtf8(QJsonDocument(resolucao).toJson(QJsonDocument::Compact)), venda});
}

void DiarioLocal::MarcaErro(qint64 venda, const QString& erro) {
    executa(QStringLiteral("update venda set erro = ? where local = ?"), {erro, venda});
}

std::optional<DiarioLocal::Venda> DiarioLocal::VendaAberta() const {
    QSqlQuery q(arquivo_->Banco());
    // Another register's open sale (another operator's record names another register) is that
    // register's to go on with; a sale of a journal that did not record registers is anyone's.
    q.prepare(
        QString::fromLatin1(kColunasVenda) +
        QStringLiteral(
            " where situacao = 'aberta' and (coalesce(?, '') = '' or coalesce(codcaixa, '') = "
            "'' or codcaixa = ?) order by local desc limit 1"));
    // The register's code is bound twice. When it is empty, any open sale matches; otherwise only
    // sales of this register or of none match. The latest one opened wins.
    q.addBindValue(autor_.codcaixa);
    q.addBindValue(autor_.codcaixa);
    if (!q.exec()) {
        ArquivoSqlite::Falha(q);
    }
    return q.next() ? std::optional(venda(q)) : std::nullopt;
}

QSet<qint64> DiarioLocal::VendasDoServidor() const {
    QSqlQuery q(arquivo_->Banco());
    if (!q.exec(QStringLiteral("select dados from comando where tipo = 'abre'"))) {
        ArquivoSqlite::Falha(q);
    }
    QSet<qint64> vendas;
    while (q.next()) {
        // Server order numbers come from each sale's 'abre' command. A missing or zero numped is
        // left out, and repeats collapse in the set.
        const qint64 numped =
            QJsonDocument::fromJson(q.value(0).toByteArray()).object()["numped"].toInteger();
        if (numped > 0) {
            vendas.insert(numped);
        }
    }
    return vendas;
}

std::optional<DiarioLocal::Venda> DiarioLocal::Le(qint64 local) const {
    QSqlQuery q(arquivo_->Banco());
    q.prepare(QString::fromLatin1(kColunasVenda) + QStringLiteral(" where local = ?"));
    q.addBindValue(local);
    if (!q.exec()) {
        ArquivoSqlite::Falha(q);
    }
    // nullopt when no sale has that local number.
    return q.next() ? std::optional(venda(q)) : std::nullopt;
}

QList<DiarioLocal::Comando> DiarioLocal::Comandos(qint64 venda) const {
    QSqlQuery q(arquivo_->Banco());
    // Ordered by id, which is the order in which the commands were recorded.
    q.prepare(
        QStringLiteral("select id, tipo, dados, feito_em, codusur, login, codcaixa from "
                       "comando where venda = ? order by id"));
    q.addBindValue(venda);
    if (!q.exec()) {
        ArquivoSqlite::Falha(q);
    }
    QList<Comando> comandos;
    while (q.next()) {
        comandos.push_back({q.value(0).toLongLong(),
                            q.value(1).toString(),
                            QJsonDocument::fromJson(q.value(2).toString().toUtf8()).object(),
                            QDateTime::fromString(q.value(3).toString(), Qt::ISODateWithMs),
                            {q.value(4).toString(), q.value(5).toString(), q.value(6).toString()}});
    }
    return comandos;
}

QList<DiarioLocal::Venda> DiarioLocal::Pendentes() const {
    QSqlQuery q(arquivo_->Banco());
    // Only ended sales not yet delivered or put aside, oldest first; a held-back sale stays in
    // this list with its erro.
    if (!q.exec(QString::fromLatin1(kColunasVenda) +
                QStringLiteral(" where situacao in ('encerrada', 'cancelada') order by local"))) {
        ArquivoSqlite::Falha(q);
    }
    QList<Venda> vendas;
    while (q.next()) {
        vendas.push_back(venda(q));
    }
    return vendas;
}
