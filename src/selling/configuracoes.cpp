/*
 * Builds the settings reads a sale makes and sends them in one round trip. LeConfiguracoes puts
 * the caller's reads first, then the branch's parameters, RecebeCaixa, one tender read per type,
 * the salespeople and the table checks, and last the caller's writes, all in one Query::AbreJuntas
 * call. The table checks count matching names in information_schema. On a database error other
 * than a lost connection, it rolls back any transaction the writes opened and reads the caller's
 * queries alone.
 */
#include "configuracoes.h"

#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "vendas_do_caixa.h"

#include <memory>
#include <vector>

namespace {
// The tender types the payment window may record.
const char* const kTiposDeMoeda[] = {"D", "PX", "PR", "CD", "CC"};
}  // namespace

void ConsultaParametrosDaFilial(Query& q, qint64 codfilial) {
    q.SQL = QStringList{"select * from cadparametos where codfilial=:codfilial"};
    q.ParamByName("codfilial", codfilial);
}

void ConsultaRecebeCaixa(Query& q) {
    q.SQL = QStringList{"select RecebeCaixa from cadparametros"};
}

void ConsultaMoedaDoTipo(Query& q, const QString& tipo) {
    q.SQL = QStringList{"select * from cadmoeda", "where tipo=:tipomoeda", "order by codmoeda"};
    q.ParamByName("tipomoeda", tipo);
}

void ConsultaVendedores(Query& q) {
    q.SQL = QStringList{
        "select 0 codfunc, '<< NENHUM >>' nome, 'I' tipovendedor ", "UNION",
        "select  codfunc, nome, tipovendedor from cadfunc where recebecomissao='S' and ativo='S'",
        "ORDER BY NOME"};
}

namespace {

// Whether the shop database has the register's table `tabela` (one the schema upgrade or
// pdv-lumira-banco makes), read with the sale's settings.
void consultaTabela(Query& q, const char* tabela) {
    // Counts the tables with this name in the current schema, so the count is 0 when the table is
    // missing.
    q.SQL = QStringList{"select count(*) n from information_schema.tables",
                        " where table_schema = database() and table_name = :tabela"};
    q.ParamByName("tabela", QString::fromLatin1(tabela));
}

bool temTabela(Conexao& conexao, const char* tabela) {
    Query q(conexao);
    consultaTabela(q, tabela);
    // Opened with OpenLembrado, so it may take its rows from the last LeConfiguracoes round trip
    // instead of asking the server again.
    q.OpenLembrado();
    return q.FieldByName("n").AsInteger() > 0;
}

}  // namespace

void ConsultaTabelaPix(Query& q) {
    consultaTabela(q, "pixcobranca");
}

bool TemCobrancasPix(Conexao& conexao) {
    return temTabela(conexao, "pixcobranca");
}

void ConsultaTabelaCancelamentos(Query& q) {
    consultaTabela(q, "vendacancelada");
}

bool TemRegistroDeCancelamentos(Conexao& conexao) {
    const bool tem = temTabela(conexao, "vendacancelada");
    // The flag is static, so the warning is logged at most once per run, however often this is
    // called.
    static bool avisado = false;
    if (!tem && !avisado) {
        avisado = true;
        qWarning(
            "O banco não tem a tabela vendacancelada: as vendas e itens cancelados não são "
            "registrados até rodar pdv-lumira-banco");
    }
    return tem;
}

void ConsultaTabelaComandos(Query& q) {
    consultaTabela(q, "comandofeito");
}

bool TemComandosFeitos(Conexao& conexao) {
    return temTabela(conexao, "comandofeito");
}

bool LeConfiguracoes(Conexao& conexao, qint64 codfilial, const std::vector<Query*>& juntas,
                     const std::vector<Query*>& depois) {
    // Clears what the connection kept from the last round trip, so the settings are read as they
    // are now.
    conexao.EsqueceLembrancas();
    std::vector<std::unique_ptr<Query>> outras;
    auto outra = [&] { return outras.emplace_back(std::make_unique<Query>(conexao)).get(); };
    ConsultaParametrosDaFilial(*outra(), codfilial);
    ConsultaRecebeCaixa(*outra());
    for (const char* tipo : kTiposDeMoeda) {
        ConsultaMoedaDoTipo(*outra(), QString::fromLatin1(tipo));
    }
    ConsultaVendedores(*outra());
    ConsultaTabelaPix(*outra());
    ConsultaTabelaCancelamentos(*outra());
    ConsultaTabelaComandos(*outra());
    VendasDoCaixa::ConsultaTabela(*outra());
    // The order matters: caller's reads, then settings, then writes. This puts the writes after
    // every read.
    std::vector<Query*> todas = juntas;
    for (const auto& q : outras) {
        todas.push_back(q.get());
    }
    todas.insert(todas.end(), depois.begin(), depois.end());
    try {
        Query::AbreJuntas(todas, true, depois.size());
        return true;
    } catch (const ErroBanco& e) {
        // A lost connection goes up to the caller; only a refused statement falls back.
        if (e.SemConexao()) {
            throw;
        }
        // Rolls back only when writes were queued and the connection has no transaction of its
        // own. A transaction the connection tracks is left to its owner.
        if (!depois.empty() && !conexao.EmTransacao()) {
            // Writes that opened a transaction of their own and stopped half-way: none of it
            // stays, and nothing read from now on runs inside it.
            Query desfaz(conexao);
            desfaz.SQL = QStringList{"rollback"};
            desfaz.ExecSQL();
        }
        conexao.EsqueceLembrancas();  // each reader asks for its own, as it comes
        // The fallback reads only the caller's queries, and the writes are not run again. An error
        // here goes up to the caller.
        Query::AbreJuntas(juntas);
        return false;
    }
}
