/*
 * Query keeps one statement's whole result in memory (column names, types and rows) and walks it
 * with a cursor through First, Next, Prior, Last and Fields. Open and ExecSQL go through executa.
 * When the Conexao writes values into the text, the statement is sent there and its Resposta is
 * read back; otherwise it runs through QSqlQuery, reusing the prepared statement the Conexao keeps
 * for the same text. Inside a transaction, the Adiado variants hand the statement to the Conexao
 * to travel later. AbreJuntas sends several statements in one batch. lembra and OpenLembrado store
 * and reuse answers keyed by the text with its values.
 */
#include "query.h"

#include "conexao.h"
#include "erro_banco.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <functional>

namespace {

// A read cut by an outage outside a transaction changes nothing: it runs once more, on a
// connection opened again (which throws, in the register's words, when the server is still
// away) -- unless the wait has used up the command's time already.
void LeDeNovoSeCortada(Conexao& conexao, const std::function<void()>& le) {
    // The clock starts before the first try, so the time that try took counts against what is left
    // for the second.
    QElapsedTimer relogio;
    relogio.start();
    try {
        le();
    } catch (const ErroBanco& e) {
        // There is at most one more try: a failure of the second call escapes directly. The error
        // is rethrown unchanged when the connection was not lost, when a transaction is open (its
        // earlier statements were lost with the connection), or when no time is left.
        if (!e.SemConexao() || conexao.EmTransacao() || !conexao.HaTempoParaRepetir(relogio)) {
            throw;
        }
        le();
    }
}

}  // namespace

Query::Query(Conexao& conexao) : conexao_(conexao) {}

Query::~Query() {
    // A deferred read is still registered with the connection together with a callback that
    // captures this object. It is unregistered here so that no answer is delivered to a destroyed
    // query.
    if (leituraAdiada_) {
        conexao_.EsqueceLeitura(this);
    }
}

QString Query::textoComValores() const {
    return conexao_.ComValores(texto(), parametros_);
}

void Query::lembra() {
    // Only the values-in-text mode caches answers, because the text with its values is the cache
    // key.
    if (conexao_.ValoresNoTexto()) {
        conexao_.Lembra(textoComValores(), {nomes_, tipos_, linhas_});
    }
}

void Query::OpenLembrado() {
    // On a hit the rows are restored without a round trip and the cursor is rewound; on a miss the
    // query opens normally and stores its answer.
    if (conexao_.ValoresNoTexto() && conexao_.Connected()) {
        if (const Conexao::Lembranca* l = conexao_.Lembrado(textoComValores())) {
            nomes_ = l->nomes;
            tipos_ = l->tipos;
            linhas_ = l->linhas;
            ativa_ = true;
            First();
            return;
        }
    }
    Open();
    lembra();
}

void Query::OpenAdiado() {
    // A read is deferred only when values are written into the text and a transaction is open;
    // otherwise it runs at once.
    if (!conexao_.ValoresNoTexto() || !conexao_.EmTransacao()) {
        Open();
        return;
    }
    verificaConexao();
    conexao_.NotificaExecucao(texto());
    limpaResultado();
    // Any earlier deferral of this query is dropped first, so one query has at most one pending
    // read; the callback fills its rows once the answer is read.
    conexao_.EsqueceLeitura(this);
    leituraAdiada_ = true;
    conexao_.AdiaLeitura(textoComValores(), rotulo(), this, [this](Resposta& r) { leResposta(r); });
}

void Query::Close() {
    nomes_.clear();
    tipos_.clear();
    linhas_.clear();
    parametros_.clear();
    atual_ = 0;
    eof_ = bof_ = true;
    ativa_ = false;
}

void Query::ParamByName(const QString& nome, const QVariant& valor) {
    // A leading colon is dropped, so ":id" and "id" name the same parameter.
    parametros_.insert(nome.startsWith(u':') ? nome.mid(1) : nome, valor);
}

void Query::verificaConexao() {
    conexao_.ReconectaSePerdida();
    if (!conexao_.Connected()) {
        conexao_.RegistraErro(2006);  // the next command connects again
        throw ErroBanco(conexao_.MensagemSemConexao(), 2006);
    }
}

QSqlQuery* Query::executa() {
    verificaConexao();
    const QString sql = texto();
    conexao_.NotificaExecucao(sql);
    // Cleared so that leColunas does not take cached columns from a prepared statement this run
    // does not use.
    preparada_ = nullptr;
    if (conexao_.ValoresNoTexto()) {
        envia(conexao_.ComValores(sql, parametros_));
        // nullptr tells the caller that the answer is read from the connection's RespostaAtual
        // rather than from a QSqlQuery.
        return nullptr;
    }
    if (parametros_.isEmpty()) {
        consulta_ = QSqlQuery(conexao_.Banco());
        consulta_.setForwardOnly(true);
        if (!consulta_.exec(sql)) {
            throw falha(consulta_.lastError());
        }
        return &consulta_;
    }
    // The same text again reuses the prepared statement, whichever query ran it.
    Conexao::Preparada& preparada = conexao_.Prepara(sql);
    for (auto it = parametros_.cbegin(); it != parametros_.cend(); ++it) {
        preparada.consulta.bindValue(u':' + it.key(), it.value());
    }
    if (!preparada.consulta.exec()) {
        throw falha(preparada.consulta.lastError());
    }
    // Kept so that leColunas can store this statement's columns on its first run and copy them on
    // later runs.
    preparada_ = &preparada;
    return &preparada.consulta;
}

void Query::envia(const QString& sql) {
    conexao_.Envia(sql, rotulo());
}

void Query::ExecSQLAdiado() {
    // As in OpenAdiado; the deferred write's affected-row count and generated key are not read
    // here.
    if (!conexao_.ValoresNoTexto() || !conexao_.EmTransacao()) {
        ExecSQL();
        return;
    }
    verificaConexao();
    const QString sql = texto();
    conexao_.NotificaExecucao(sql);
    conexao_.Adia(conexao_.ComValores(sql, parametros_), rotulo());
}

void Query::AbreJuntas(const std::vector<Query*>& consultas, bool lembra, size_t escritas) {
    if (consultas.empty()) {
        return;
    }
    Conexao& conexao = consultas.front()->conexao_;
    // A batch needs values in the text and at least two queries; otherwise each query opens on its
    // own.
    if (!conexao.ValoresNoTexto() || consultas.size() == 1) {
        for (size_t i = 0; i < consultas.size(); ++i) {
            consultas[i]->Open();
            // The last `escritas` queries are writes and are never cached. With 4 queries and
            // escritas 1, queries 0 to 2 are remembered and query 3 is not.
            if (lembra && i + escritas < consultas.size()) {
                consultas[i]->lembra();
            }
        }
        return;
    }
    auto abre = [&] {
        Query& primeira = *consultas.front();
        primeira.verificaConexao();
        QString lote;
        for (Query* q : consultas) {
            q->limpaResultado();
            const QString sql = q->texto();
            conexao.NotificaExecucao(sql);
            // Statements are joined by a ";" on a line of its own.
            lote += (lote.isEmpty() ? QString() : QStringLiteral("\n;\n")) +
                    conexao.ComValores(sql, q->parametros_);
        }
        primeira.envia(lote);
        for (size_t i = 0; i < consultas.size(); ++i) {
            // The first answer is current right after envia; each later one has to be advanced to
            // by label.
            if (i > 0) {
                conexao.ProximaResposta(consultas[i]->rotulo());
            }
            consultas[i]->leResposta(conexao.RespostaAtual());
            if (lembra && i + escritas < consultas.size()) {
                consultas[i]->lembra();
            }
        }
        conexao.SemResultadoAMais(primeira.rotulo());
    };
    // A batch that contains writes is never sent twice; only an all-read batch is retried after a
    // cut.
    if (escritas > 0) {
        abre();
    } else {
        LeDeNovoSeCortada(conexao, abre);
    }
}

void Query::leColunas(const QSqlQuery& q) {
    // A prepared statement's columns are read from its record only on its first run.
    if (preparada_ && preparada_->colunasLidas) {
        nomes_ = preparada_->nomes;
        tipos_ = preparada_->tipos;
        return;
    }
    const QSqlRecord registro = q.record();
    // Appends without clearing, so callers clear the result first (abre does this through
    // limpaResultado).
    for (int i = 0; i < registro.count(); ++i) {
        nomes_ << registro.fieldName(i);
        tipos_.push_back(registro.field(i).metaType());
    }
    if (preparada_) {
        preparada_->nomes = nomes_;
        preparada_->tipos = tipos_;
        preparada_->colunasLidas = true;
    }
}

void Query::Open() {
    LeDeNovoSeCortada(conexao_, [this] { abre(); });
}

void Query::limpaResultado() {
    nomes_.clear();
    tipos_.clear();
    linhas_.clear();
    ativa_ = false;
}

void Query::abre() {
    limpaResultado();
    if (QSqlQuery* q = executa()) {
        leResposta(*q);
        q->finish();
        return;
    }
    // The answer comes from the connection, which is then told, under this query's label, that no
    // further result is expected.
    leResposta(conexao_.RespostaAtual());
    conexao_.SemResultadoAMais(rotulo());
}

void Query::leResposta(Resposta& resposta) {
    // Moving the data out leaves the Resposta emptied.
    nomes_ = std::move(resposta.nomes);
    tipos_ = std::move(resposta.tipos);
    linhas_ = std::move(resposta.linhas);
    ativa_ = true;
    First();
}

void Query::leResposta(QSqlQuery& q) {
    leColunas(q);
    const int colunas = static_cast<int>(nomes_.size());
    while (q.next()) {
        std::vector<QVariant> linha;
        linha.reserve(colunas);
        for (int i = 0; i < colunas; ++i) {
            linha.push_back(q.value(i));
        }
        linhas_.push_back(std::move(linha));
    }
    ativa_ = true;
    First();
}

void Query::AbreEm(Conexao& outra) {
    // Runs the same text and parameters on another connection through a temporary Query and takes
    // over its rows; this query's own connection sends nothing.
    Query la(outra);
    la.SQL = SQL;
    la.parametros_ = parametros_;
    la.Open();
    nomes_ = std::move(la.nomes_);
    tipos_ = std::move(la.tipos_);
    linhas_ = std::move(la.linhas_);
    ativa_ = true;
    First();
}

void Query::Carrega(const QStringList& nomes, std::vector<std::vector<QVariant>> linhas) {
    nomes_ = nomes;
    tipos_.clear();
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        // Types are taken from the first row's values, so that row needs at least as many values
        // as there are names. With no rows, each column gets an invalid QMetaType.
        tipos_.push_back(linhas.empty() ? QMetaType() : linhas.front().at(i).metaType());
    }
    linhas_ = std::move(linhas);
    ativa_ = true;
    First();
}

// The server's error, logged with the statement it refused; an outage in the register's words.
ErroBanco Query::falha(const QSqlError& erro) {
    const ErroBanco e = ErroBanco::De(erro);
    qWarning("Comando \"%s\" recusado pelo servidor %s: %s", qUtf8Printable(rotulo()),
             qUtf8Printable(conexao_.Server), qUtf8Printable(e.ParaLog()));
    // The error is logged in the server's own terms, but the returned one comes from the Conexao's
    // own handling of the error.
    return conexao_.Falha(erro);
}

int Query::ExecSQL() {
    if (QSqlQuery* q = executa()) {
        // The key and the affected-row count are read before finish releases the result.
        ultimaChave_ = q->lastInsertId();
        const int afetadas = q->numRowsAffected();
        q->finish();
        return afetadas;
    }
    const Resposta& resposta = conexao_.RespostaAtual();
    ultimaChave_ = resposta.ultimaChave;
    const int afetadas = static_cast<int>(resposta.afetadas);
    conexao_.SemResultadoAMais(rotulo());
    return afetadas;
}

qint64 Query::Inserir(const QString& tabela, const QList<QPair<QString, QVariant>>& campos) {
    QStringList colunas, valores;
    // Close drops earlier parameters so that only these fields are bound. For example, fields a
    // and b give "insert into t (a,b)" and "values (:a,:b)".
    Close();
    for (const auto& [coluna, valor] : campos) {
        colunas << coluna;
        valores << u':' + coluna;
        ParamByName(coluna, valor);
    }
    SQL.clear();
    SQL << QStringLiteral("insert into %1 (%2)").arg(tabela, colunas.join(u','))
        << QStringLiteral("values (%1)").arg(valores.join(u','));
    ExecSQL();
    // Cleared afterwards so these values are not bound to the next statement.
    parametros_.clear();
    // Gives 0 when the server returned no key, because an invalid QVariant converts to 0.
    return ultimaChave_.toLongLong();
}

void Query::First() {
    atual_ = 0;
    // On an empty result, eof is already true after First.
    eof_ = linhas_.empty();
    bof_ = true;
}

void Query::Next() {
    // On the last row atual_ stays where it is and only eof is set, so Fields still reads that
    // row.
    if (atual_ + 1 < static_cast<int>(linhas_.size())) {
        ++atual_;
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void Query::Prior() {
    // At the first row atual_ stays at 0 and bof is set.
    if (atual_ > 0) {
        --atual_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void Query::Last() {
    // An empty result leaves atual_ at 0 with both eof and bof true.
    atual_ = linhas_.empty() ? 0 : static_cast<int>(linhas_.size()) - 1;
    eof_ = linhas_.empty();
    bof_ = linhas_.empty();
}

int Query::indiceCampo(const QString& nome) const {
    for (int i = 0; i < nomes_.size(); ++i) {
        // Names match case-insensitively, and the first match wins.
        if (nomes_.at(i).compare(nome, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

Campo Query::CampoDaLinha(int linha, const QString& nome) const {
    const int i = indiceCampo(nome);
    if (i < 0) {
        throw ErroBanco(QStringLiteral("Campo '%1' não encontrado").arg(nome));
    }
    // A row out of range reads as a null of the column's type rather than throwing.
    if (linha < 0 || linha >= static_cast<int>(linhas_.size())) {
        return Campo(QVariant(), tipos_.at(i));
    }
    return Campo(linhas_.at(linha).at(i), tipos_.at(i));
}

Campo Query::FieldByName(const QString& nome) const {
    const int i = indiceCampo(nome);
    if (i < 0) {
        throw ErroBanco(QStringLiteral("Campo '%1' não encontrado").arg(nome));
    }
    return Fields(i);
}

Campo Query::Fields(int i) const {
    if (i < 0 || i >= static_cast<int>(tipos_.size())) {
        throw ErroBanco(QStringLiteral("Campo %1 não encontrado").arg(i));
    }
    if (linhas_.empty()) {
        // An empty result reads as nulls: callers test for the empty text.
        return Campo(QVariant(), tipos_.at(i));
    }
    return Campo(linhas_.at(atual_).at(i), tipos_.at(i));
}
