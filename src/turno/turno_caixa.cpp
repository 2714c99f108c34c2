/*
 * Keeps a register's cash sessions in the server's database: opening, drops and top-ups, counts,
 * closing, and reading back closed sessions for reports. Every write runs inside EmTransacao and
 * may carry a key. A key already in ComandoFeito, or a caixamovimento row with the same key, makes
 * the write a no-op, so a repeated delivery is done once. Writes to an open session first lock its
 * caixaturno row with travaAberto, so a closing cannot interleave with a drop or a count. Reads go
 * through colunasTurno and turnoDe, which work whether or not the schema has the maquina column.
 */
#include "turno_caixa.h"
#include "turno_caixa_comum.h"

#include "servidor/comando_feito.h"

#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "servidor/transacao.h"
#include "valores/formato_numero.h"

using namespace TurnoCaixaComum;

namespace {

// Compared with ErroBanco::Codigo() to tell a write rejected for a repeated key from other
// failures.
constexpr int kChaveRepetida = 1062;

QString reais(Dinheiro valor) {
    return FormatFloat("##,##0.00", valor.ParaDouble());
}

// Whether caixaturno records the machine that opened each session (the schema upgrade or
// pdv-lumira-banco add it; the register's own account may not): a database not yet brought up to
// date keeps its sessions without it, and its registers go on selling.
bool temMaquina(Conexao& conexao) {
    // Asked anew on every call: each session read and each opening queries information_schema once
    // more.
    Query q(conexao);
    q.SQL = QStringList{"select count(*) n from information_schema.columns where table_schema =",
                        " database() and table_name = 'caixaturno' and column_name = 'maquina'"};
    q.OpenLembrado();
    return q.FieldByName("n").AsInteger() > 0;
}

// The session's columns of a read of caixaturno as `t`, with the opener's login as `u`.
QString colunasTurno(Conexao& conexao) {
    // Without the column the select yields null under the name maquina, so turnoDe finds the field
    // either way.
    return QStringLiteral(
               "select t.idturno, t.codusur, u.login, t.aberto_em, t.fundo, t.fundo_anterior, "
               "t.fechado_em, t.fica_no_caixa, %1 maquina, s.login supervisor from caixaturno t "
               "left join cadusuario u on u.codusur = t.codusur left join cadusuario s on "
               "s.codusur = t.codusur_autorizou")
        .arg(temMaquina(conexao) ? QStringLiteral("t.maquina") : QStringLiteral("null"));
}

// fechadoEm and fundoAnterior stay empty for null columns. An open session has no closing time,
// and a register's first session has no previous leftover (the insert in Abre finds no closed
// session).
Turno turnoDe(const Query& q) {
    Turno t;
    t.id = q.FieldByName("idturno").AsInteger();
    t.codusur = q.FieldByName("codusur").AsInteger();
    t.login = q.FieldByName("login").AsString();
    t.abertoEm = q.FieldByName("aberto_em").AsDateTime();
    if (!q.FieldByName("fechado_em").IsNull()) {
        t.fechadoEm = q.FieldByName("fechado_em").AsDateTime();
    }
    t.fundo = dinheiro(q.FieldByName("fundo"));
    if (!q.FieldByName("fundo_anterior").IsNull()) {
        t.fundoAnterior = dinheiro(q.FieldByName("fundo_anterior"));
    }
    t.maquina = q.FieldByName("maquina").AsString();
    return t;
}

}  // namespace

TurnoCaixa::TurnoCaixa(Conexao& conexao, qint64 codfilial, qint64 codcaixa, QString maquina)
    : conexao_(conexao), codfilial_(codfilial), codcaixa_(codcaixa), maquina_(std::move(maquina)) {}

// A branch with no parameters row gets Parametros' defaults. Otherwise control is on only for "S".
TurnoCaixa::Parametros TurnoCaixa::LeParametros() {
    Query q(conexao_);
    q.SQL = QStringList{"select ControlaCaixa, LimiteDiferencaCaixa from cadparametos",
                        " where codfilial=:filial"};
    q.ParamByName("filial", codfilial_);
    q.Open();
    Parametros p;
    if (!q.IsEmpty()) {
        p.controla = q.FieldByName("ControlaCaixa").AsString() == QLatin1String("S");
        p.limiteDiferenca = dinheiro(q.FieldByName("LimiteDiferencaCaixa"));
    }
    return p;
}

// This register's first session in the order `resto` gives (its condition and order).
std::optional<Turno> TurnoCaixa::leTurno(const QString& resto) {
    // `resto` is appended after the register's filter, so it may add " and ..." conditions and
    // then an order and limit. Only the first row is read.
    Query q(conexao_);
    q.SQL = QStringList{colunasTurno(conexao_), " where t.codfilial=:filial and t.codcaixa=:caixa",
                        resto};
    q.ParamByName("filial", codfilial_);
    q.ParamByName("caixa", codcaixa_);
    q.Open();
    if (q.IsEmpty()) {
        return std::nullopt;
    }
    return turnoDe(q);
}

std::optional<Turno> TurnoCaixa::Aberto() {
    return leTurno(QStringLiteral(" and t.fechado_em is null"));
}

// An empty key never counts as done, so commands without a key are always carried out.
bool TurnoCaixa::Feito(const QString& chave) {
    return !chave.isEmpty() && ComandoFeito::Existe(conexao_, chave);
}

// Matches at one-second precision: milliseconds are dropped and `between` takes both ends.
// Example: 10:15:30.742 searches from 10:15:30.000 to 10:15:31.000 inclusive.
bool TurnoCaixa::AberturaRegistrada(qint64 codusur, const QDateTime& abertoEm, Dinheiro fundo) {
    Query q(conexao_);
    q.SQL = QStringList{
        "select count(*) n from caixaturno where codfilial=:filial and codcaixa=:caixa and",
        " codusur=:codusur and fundo=:fundo and aberto_em between :de and :ate"};
    q.ParamByName("filial", codfilial_);
    q.ParamByName("caixa", codcaixa_);
    q.ParamByName("codusur", codusur);
    q.ParamByName("fundo", fundo.ParaSql());
    const QDateTime segundo = abertoEm.addMSecs(-abertoEm.time().msec());
    q.ParamByName("de", segundo);
    q.ParamByName("ate", segundo.addSecs(1));
    q.Open();
    return q.FieldByName("n").AsInteger() > 0;
}

// The command's key beside its rows, in its transaction.
void TurnoCaixa::registraFeito(const QString& chave, const QString& tipo, const QDateTime& agora) {
    // Runs inside the caller's transaction, so the key and the rows commit or roll back together.
    // An empty key registers nothing.
    if (!chave.isEmpty()) {
        ComandoFeito::Registra(conexao_, chave, tipo, agora);
    }
}

Turno TurnoCaixa::Abre(qint64 codusur, Dinheiro fundo, const QDateTime& agora,
                       const QString& chave) {
    // A zero float is allowed. Only a negative one is refused, before any database work.
    if (fundo < Dinheiro()) {
        throw ErroBanco(QStringLiteral("O fundo de troco não pode ser negativo."));
    }
    // Read before the transaction; it chooses both the column list and the value list of the
    // insert.
    const bool comMaquina = temMaquina(conexao_);
    try {
        EmTransacao(conexao_, [&] {
            if (Feito(chave)) {
                return;  // done before (a reply lost, a delivery again): done once
            }
            Query q(conexao_);
            // What the last closing of this register left in the drawer, read in the insert.
            q.SQL = QStringList{
                "insert into caixaturno (codfilial, codcaixa, codusur, aberto_em, fundo,",
                comMaquina ? " fundo_anterior, maquina)" : " fundo_anterior)",
                // A session opened in the second its predecessor closed starts the second
                // after: the sales of that second are the closed session's alone.
                " select :filial, :caixa, :codusur, greatest(:agora, coalesce((select",
                " max(fechado_em) from caixaturno where codfilial=:filial and codcaixa=:caixa)",
                " + interval 1 second, :agora)), :fundo,",
                " (select fica_no_caixa from caixaturno where codfilial=:filial and",
                " codcaixa=:caixa and fechado_em is not null order by fechado_em desc,",
                " idturno desc limit 1)", comMaquina ? ", :maquina" : ""};
            // Worked example: last closing at 18:00:00 and :agora at 17:59:58 gives aberto_em
            // 18:00:01, while :agora at 18:05:00 stays as it is. A register never closed takes
            // :agora, and its fundo_anterior is null.
            q.ParamByName("filial", codfilial_);
            q.ParamByName("caixa", codcaixa_);
            q.ParamByName("codusur", codusur);
            q.ParamByName("agora", agora);
            q.ParamByName("fundo", fundo.ParaSql());
            // An empty machine name is stored as a typed null, not as an empty string.
            q.ParamByName("maquina", maquina_.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                        : QVariant(maquina_));
            q.ExecSQL();
            registraFeito(chave, QStringLiteral("abre"), agora);
        });
    } catch (const ErroBanco& e) {
        // Only a repeated-key error is reworded as "already open". Its code is kept so callers
        // such as the drawer delivery can still tell it apart.
        if (e.Codigo() != kChaveRepetida) {
            throw;
        }
        throw ErroBanco(QStringLiteral("O caixa já está aberto."), kChaveRepetida);
    }
    // Read back after the commit. If the key was done before and the session has since been
    // closed, nothing is open, and the caller is told so.
    const std::optional<Turno> aberto = Aberto();
    if (!aberto) {  // opened under this key before, and closed since
        throw ErroBanco(QStringLiteral("O caixa foi fechado."));
    }
    return *aberto;
}

// Binds the session's window, register and machine for queries that read its sales; the caller's
// SQL uses :aberto, :fechado, :caixa and :maquina. An open session gets a far-future end.
void TurnoCaixa::ligaTurno(Query& q, const Turno& turno) const {
    q.ParamByName("aberto", turno.abertoEm);
    // An open session's sales go on; a closed one's end at its closing (a reprint counts the
    // session, not the days after it).
    q.ParamByName("fechado", turno.fechadoEm.value_or(QDateTime(QDate(9999, 12, 31), QTime(0, 0))));
    q.ParamByName("caixa", codcaixa_);
    q.ParamByName("maquina", turno.maquina);
}

// Oldest first, with idmov breaking ties within the same moment. A stored 'U' reads as a top-up
// and any other type as a drop.
std::vector<MovimentoCaixa> TurnoCaixa::Movimentos(const Turno& turno) {
    Query q(conexao_);
    q.SQL = QStringList{"select m.tipo, m.valor, m.motivo, m.momento, u.login",
                        " from caixamovimento m left join cadusuario u on u.codusur = m.codusur",
                        " where m.idturno=:turno order by m.momento, m.idmov"};
    q.ParamByName("turno", turno.id);
    q.Open();
    std::vector<MovimentoCaixa> movimentos;
    for (q.First(); !q.Eof(); q.Next()) {
        movimentos.push_back({q.FieldByName("tipo").AsString() == QLatin1String("U") ? 'U' : 'S',
                              dinheiro(q.FieldByName("valor")), q.FieldByName("motivo").AsString(),
                              q.FieldByName("login").AsString(),
                              q.FieldByName("momento").AsDateTime()});
    }
    return movimentos;
}

// A drop may take everything there is. With 120,00 expected, 120,00 is allowed and 120,01 is
// refused.
std::optional<QString> TurnoCaixa::RecusaSangria(const Turno& turno, Dinheiro valor) {
    const Dinheiro temNoCaixa = DinheiroEsperado(turno);
    if (valor <= temNoCaixa) {
        return std::nullopt;
    }
    return QStringLiteral("Sangria maior que o dinheiro do caixa: o caixa deve ter %1 em dinheiro.")
        .arg(reais(temNoCaixa));
}

void TurnoCaixa::Movimenta(const Turno& turno, const MovimentoCaixa& movimento, qint64 codusur,
                           const QString& chave, bool confereSaldo) {
    // Zero and negative amounts are refused before the transaction starts.
    if (movimento.valor <= Dinheiro()) {
        throw ErroBanco(QStringLiteral("Informe um valor maior que zero."));
    }
    try {
        EmTransacao(conexao_, [&] {
            // Locked first, so both the closed check and the balance check see the session as it
            // stands until commit.
            travaAberto(turno);
            Query feito(conexao_);
            feito.SQL = QStringList{"select 1 from caixamovimento where chave=:chave"};
            // The key is cut to 80 characters in the lookup as in the insert, so both compare the
            // same text.
            feito.ParamByName("chave", chave.left(80));
            feito.Open();
            if (!feito.IsEmpty()) {
                return;  // written before (a reply lost, a delivery again): done once
            }
            // Only drops with confereSaldo are checked against the drawer. Top-ups and journal
            // deliveries (confereSaldo false) are written as they were done.
            if (movimento.tipo == 'S' && confereSaldo) {
                if (const auto recusa = RecusaSangria(turno, movimento.valor)) {
                    throw ErroBanco(*recusa);
                }
            }
            Query q(conexao_);
            q.SQL = QStringList{
                "insert into caixamovimento (idturno, tipo, valor, motivo, codusur, momento, "
                "chave)",
                " values (:turno, :tipo, :valor, :motivo, :codusur, :momento, :chave)"};
            q.ParamByName("turno", turno.id);
            q.ParamByName("tipo", QString(QChar::fromLatin1(movimento.tipo)));
            q.ParamByName("valor", movimento.valor.ParaSql());
            // The reason is cut to 60 characters.
            q.ParamByName("motivo", movimento.motivo.left(60));
            q.ParamByName("codusur", codusur);
            q.ParamByName("momento", movimento.momento);
            q.ParamByName("chave", chave.left(80));
            q.ExecSQL();
        });
    } catch (const ErroBanco& e) {
        // A repeated key here means the same key was written first by another call, which counts
        // as done.
        if (e.Codigo() != kChaveRepetida) {
            throw;
        }
        // The same drop or top-up written before (a reply lost, a delivery again): done once.
    }
}

// The row lock (for update) holds until the transaction ends. A missing session and a closed one
// both raise "O caixa foi fechado."
void TurnoCaixa::travaAberto(const Turno& turno) {
    Query q(conexao_);
    q.SQL = QStringList{"select fechado_em from caixaturno where idturno=:turno for update"};
    q.ParamByName("turno", turno.id);
    q.Open();
    if (q.IsEmpty() || !q.FieldByName("fechado_em").IsNull()) {
        throw ErroBanco(QStringLiteral("O caixa foi fechado."));
    }
}

// This order is the order of the counted lines, both in a conference and in a closing read back.
const std::vector<std::pair<QString, QString>>& TurnoCaixa::TiposContados() {
    static const std::vector<std::pair<QString, QString>> tipos{{"D", "DINHEIRO"},
                                                                {"CC", "CARTÃO DE CRÉDITO"},
                                                                {"CD", "CARTÃO DE DÉBITO"},
                                                                {"CH", "CHEQUE"}};
    return tipos;
}

std::vector<LinhaFechamento> TurnoCaixa::Confere(const Turno& turno,
                                                 const std::map<QString, Dinheiro>& contados) {
    // The cash line's total from somasDasFormas is replaced by DinheiroEsperado(turno).
    std::map<QString, Dinheiro> somas = somasDasFormas(turno);
    somas[QStringLiteral("D")] = DinheiroEsperado(turno);
    std::vector<LinhaFechamento> linhas;
    for (const auto& [tipo, rotulo] : TiposContados()) {
        const auto contado = contados.find(tipo);
        // A counted type the cashier left out gets a zero count rather than none, so every counted
        // type shows a difference. somas[tipo] gives zero for a type with no payments. Erasing it
        // keeps it out of the uncounted lines below.
        linhas.push_back(
            {tipo, rotulo, somas[tipo], contado == contados.end() ? Dinheiro() : contado->second});
        somas.erase(tipo);
    }
    // The types that are not counted, with their totals: PIX, promissory notes, the others.
    Query q(conexao_);
    // Read once; each remaining type scans every row for its label, upper-cased. A type missing
    // from cadmoeda keeps its code as the label.
    q.SQL = QStringList{"select tipo, max(moeda) moeda from cadmoeda group by tipo"};
    q.Open();
    for (const auto& [tipo, valor] : somas) {
        QString rotulo = tipo;
        for (q.First(); !q.Eof(); q.Next()) {
            if (q.FieldByName("tipo").AsString() == tipo) {
                rotulo = q.FieldByName("moeda").AsString().toUpper();
            }
        }
        // Uncounted types carry no count; the closing report prints them as "(NAO CONTADO)" and
        // leaves them out of its totals.
        linhas.push_back({tipo, rotulo, valor, std::nullopt});
    }
    return linhas;
}

int TurnoCaixa::RegistraContagem(const Turno& turno, const std::vector<LinhaFechamento>& linhas,
                                 const QDateTime& agora) {
    // Compared as type-to-amount maps, so submitting the same amounts again is recognised whatever
    // the order of the lines.
    std::map<QString, Dinheiro> contados;
    for (const LinhaFechamento& l : linhas) {
        if (l.contado) {
            contados[l.tipo] = *l.contado;
        }
    }
    int total = 0;
    EmTransacao(conexao_, [&] {
        // Locked before the previous counts are read, so two counts of the same session cannot
        // take the same number.
        travaAberto(turno);
        const auto anteriores = Contagens(turno);
        total = static_cast<int>(anteriores.size());
        // Only the latest count is compared: counting A, then B, then A again records three
        // counts.
        if (!anteriores.empty() && anteriores.back() == contados) {
            return;  // shown again as it was: the same count
        }
        ++total;
        for (const LinhaFechamento& l : linhas) {
            if (!l.contado) {
                continue;
            }
            Query q(conexao_);
            q.SQL = QStringList{
                "insert into caixacontagem (idturno, contagem, tipo, esperado, contado, momento)",
                " values (:turno, :contagem, :tipo, :esperado, :contado, :momento)"};
            q.ParamByName("turno", turno.id);
            q.ParamByName("contagem", total);
            q.ParamByName("tipo", l.tipo);
            q.ParamByName("esperado", l.esperado.ParaSql());
            q.ParamByName("contado", l.contado->ParaSql());
            q.ParamByName("momento", agora);
            q.ExecSQLAdiado();
        }
    });
    return total;
}

// Rows come ordered by count number, so each change of `contagem` starts a new map, with the first
// count at index 0. atual starts at 0, so the first row always opens a map.
std::vector<std::map<QString, Dinheiro>> TurnoCaixa::Contagens(const Turno& turno) {
    Query q(conexao_);
    q.SQL = QStringList{"select contagem, tipo, contado from caixacontagem where idturno=:turno",
                        " order by contagem, tipo"};
    q.ParamByName("turno", turno.id);
    q.Open();
    std::vector<std::map<QString, Dinheiro>> contagens;
    int atual = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const int n = static_cast<int>(q.FieldByName("contagem").AsInteger());
        if (n != atual) {
            contagens.emplace_back();
            atual = n;
        }
        contagens.back()[q.FieldByName("tipo").AsString()] = dinheiro(q.FieldByName("contado"));
    }
    return contagens;
}

std::optional<Dinheiro> TurnoCaixa::DiferencaDaPrimeiraContagem(const Turno& turno) {
    Query q(conexao_);
    // count(*) tells a session with no first count (nullopt) apart from a first count whose
    // differences sum to zero.
    q.SQL = QStringList{"select count(*) n, coalesce(sum(contado - esperado), 0) diferenca",
                        " from caixacontagem where idturno=:turno and contagem=1"};
    q.ParamByName("turno", turno.id);
    q.Open();
    if (q.FieldByName("n").AsInteger() == 0) {
        return std::nullopt;
    }
    return dinheiro(q.FieldByName("diferenca"));
}

// Lines without a count add nothing.
Dinheiro TurnoCaixa::DiferencaTotal(const std::vector<LinhaFechamento>& linhas) {
    Dinheiro total;
    for (const LinhaFechamento& l : linhas) {
        total += l.Diferenca().value_or(Dinheiro());
    }
    return total;
}

void TurnoCaixa::Fecha(const Turno& turno, const std::vector<LinhaFechamento>& linhas,
                       Dinheiro ficaNoCaixa, qint64 codusur, std::optional<qint64> supervisor,
                       const QDateTime& agora, const QString& chave) {
    // Refused before the transaction starts.
    if (ficaNoCaixa < Dinheiro()) {
        throw ErroBanco(QStringLiteral("O valor que fica no caixa não pode ser negativo."));
    }
    EmTransacao(conexao_, [&] {
        // The key is checked before the lock, so repeating a closing that already went through
        // returns quietly instead of raising "O caixa foi fechado."
        if (Feito(chave)) {
            return;  // closed before under this key (a reply lost): closed once
        }
        travaAberto(turno);
        for (const LinhaFechamento& l : linhas) {
            Query q(conexao_);
            q.SQL = QStringList{
                "insert into caixafechamento (idturno, tipo, esperado, contado, diferenca)",
                " values (:turno, :tipo, :esperado, :contado, :diferenca)"};
            q.ParamByName("turno", turno.id);
            q.ParamByName("tipo", l.tipo);
            q.ParamByName("esperado", l.esperado.ParaSql());
            const QVariant nulo(QMetaType::fromType<QString>());
            q.ParamByName("contado", l.contado ? QVariant(l.contado->ParaSql()) : nulo);
            // Uncounted lines keep their expected amount but store null for the count and the
            // difference.
            q.ParamByName("diferenca", l.contado ? QVariant(l.Diferenca()->ParaSql()) : nulo);
            q.ExecSQLAdiado();
        }
        Query q(conexao_);
        q.SQL =
            QStringList{"update caixaturno set fechado_em=:agora, codusur_fechamento=:codusur,",
                        " codusur_autorizou=:supervisor, fica_no_caixa=:fica where idturno=:turno"};
        q.ParamByName("agora", agora);
        q.ParamByName("codusur", codusur);
        q.ParamByName("supervisor",
                      supervisor ? QVariant(*supervisor) : QVariant(QMetaType::fromType<qint64>()));
        q.ParamByName("fica", ficaNoCaixa.ParaSql());
        q.ParamByName("turno", turno.id);
        q.ExecSQLAdiado();
        // The key is registered last, in the same transaction, so a failure anywhere leaves
        // neither rows nor key.
        registraFeito(chave, QStringLiteral("fecha"), agora);
    });
}

std::optional<TurnoCaixa::Fechado> TurnoCaixa::UltimoFechado() {
    // The latest closing wins; idturno breaks ties between closings in the same second.
    return leFechado(QStringLiteral(" order by t.fechado_em desc, t.idturno desc limit 1"), 0);
}

std::optional<TurnoCaixa::Fechado> TurnoCaixa::Fechamento(qint64 idturno) {
    return leFechado(QStringLiteral(" and t.idturno=:turno"), idturno);
}

// The first closed session of this register that `resto` (its condition and order) gives.
std::optional<TurnoCaixa::Fechado> TurnoCaixa::leFechado(const QString& resto, qint64 idturno) {
    Query q(conexao_);
    q.SQL = QStringList{colunasTurno(conexao_),
                        " where t.codfilial=:filial and t.codcaixa=:caixa and t.fechado_em is not",
                        " null", resto};
    q.ParamByName("filial", codfilial_);
    q.ParamByName("caixa", codcaixa_);
    // :turno is bound on every call; for UltimoFechado the 0 is not referenced by `resto`.
    q.ParamByName("turno", idturno);
    q.Open();
    if (q.IsEmpty()) {
        return std::nullopt;
    }
    // linhas starts empty and the first-count difference unset; both are filled below.
    Fechado f{turnoDe(q),
              q.FieldByName("fechado_em").AsDateTime(),
              dinheiro(q.FieldByName("fica_no_caixa")),
              q.FieldByName("supervisor").AsString(),
              {},
              std::nullopt};
    Query linhas(conexao_);
    linhas.SQL = QStringList{
        "select f.tipo, f.esperado, f.contado, (select max(moeda) from cadmoeda m where m.tipo =",
        " f.tipo) moeda from caixafechamento f where f.idturno=:turno"};
    linhas.ParamByName("turno", f.turno.id);
    linhas.Open();
    std::vector<LinhaFechamento> lidas;
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        LinhaFechamento l{linhas.FieldByName("tipo").AsString(),
                          linhas.FieldByName("moeda").AsString().toUpper(),
                          dinheiro(linhas.FieldByName("esperado")), std::nullopt};
        if (!linhas.FieldByName("contado").IsNull()) {
            l.contado = dinheiro(linhas.FieldByName("contado"));
        }
        lidas.push_back(l);
    }
    // In the order the closing showed them: the counted types first.
    for (const auto& [tipo, rotulo] : TiposContados()) {
        for (LinhaFechamento& l : lidas) {
            if (l.tipo == tipo) {
                l.rotulo = rotulo;
                f.linhas.push_back(l);
            }
        }
    }
    for (const LinhaFechamento& l : lidas) {
        if (!l.contado) {
            f.linhas.push_back(l);
        }
    }
    f.diferencaPrimeiraContagem = DiferencaDaPrimeiraContagem(f.turno);
    return f;
}

std::optional<Turno> TurnoCaixa::UltimoTurno() {
    // An open session comes first, since the true of "fechado_em is null" sorts first under desc.
    // Otherwise the session opened last is taken.
    return leTurno(QStringLiteral(" order by t.fechado_em is null desc, t.aberto_em desc limit 1"));
}
