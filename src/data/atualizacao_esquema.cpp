/*
 * Brings the shop database up to what the register reads. AtualizaEsquema runs each probe and,
 * only when the probe throws, runs the change paired with it. CriaIndiceDeBusca creates the
 * product search's index when the index listing returns no row.
 */
#include "atualizacao_esquema.h"

#include "erro_banco.h"
#include "query.h"

#include <QtGlobal>

namespace {

// A select that fails when its column is missing, paired with the alter that adds that column.
struct Alteracao {
    const char* sonda;
    const char* mudanca;
};

constexpr Alteracao alteracoes[] = {
    {"select RecebeCaixa from cadparametros",
     "alter table cadparametros add RecebeCaixa char(1) default 'S'"},
    {"select vlPedido from liberacaopreco limit 1",
     "alter table liberacaopreco add vlPedido double default 0"},
    {"select vlDesconto from liberacaopreco limit 1",
     "alter table liberacaopreco add vlDesconto double default 0"},
    {"select percDesconto from liberacaopreco limit 1",
     "alter table liberacaopreco add percDesconto double default 0"},
    {"select vlEntrega from liberacaopreco limit 1",
     "alter table liberacaopreco add vlEntrega double default 0"},
    {"select vlLiquido from liberacaopreco limit 1",
     "alter table liberacaopreco add vlLiquido double default 0"},
    {"select NumNota from liberacaopreco limit 1",
     "alter table liberacaopreco add NumNota integer default 0 after numped"},
};

}  // namespace

void AtualizaEsquema(Conexao& conexao) {
    Query query(conexao);
    for (const Alteracao& a : alteracoes) {
        // A single Query is reused, so it is closed before each new statement is set.
        query.Close();
        query.SQL = QStringList{QString::fromLatin1(a.sonda)};
        // Any ErroBanco from the probe, whatever its cause, leads to the change; an error from the
        // change itself propagates and stops the remaining pairs.
        try {
            query.Open();
            continue;
        } catch (const ErroBanco&) {
            // The column is missing: make it.
        }
        query.Close();
        query.SQL = QStringList{QString::fromLatin1(a.mudanca)};
        query.ExecSQL();
    }
    query.Close();
}

void CriaIndiceDeBusca(Conexao& conexao) {
    constexpr int NomeDeIndiceRepetido = 1061;  // another register made it meanwhile
    Query query(conexao);
    try {
        query.SQL = QStringList{"show index from cadprod where Key_name = 'cadprod_busca'"};
        query.Open();
        // Any row means the index already exists, so nothing is created.
        if (!query.Eof()) {
            return;
        }
        query.Close();
        query.SQL = QStringList{
            "create index cadprod_busca on cadprod (descricao, codprod, ean13, Excluido, "
            "foradelinha)"};
        query.ExecSQL();
    } catch (const ErroBanco& e) {
        // Every error is swallowed here, so the register goes on without the index; only the
        // duplicate name goes unlogged.
        if (e.Codigo() != NomeDeIndiceRepetido) {
            qWarning("Índice de busca de produtos não criado: %s", qUtf8Printable(e.Mensagem()));
        }
    }
}
