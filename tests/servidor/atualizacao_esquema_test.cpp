/*
 * Tests that AtualizaEsquema and CriaIndices bring a test database to the expected schema, and
 * that a second run changes nothing. Each test hooks the connection's AoExecutar callback, which
 * sees the text of every statement sent. Counting the alter or create statements among them shows
 * what the update chose to run. The first test checks the new tables, columns, index column order
 * and the RecebeCaixa parameter, then runs again. The second drops a table so that one change
 * fails and the ones after it can be seen not to run.
 */
#include "servidor/atualizacao_esquema.h"
#include "servidor/erro_banco.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace {

// Reads the table's column names from information_schema in ordinal order and splits them at
// commas, so a name's index in the list is its position in the table.
QStringList colunas(BancoTeste& banco, const QString& tabela) {
    QStringList nomes;
    const QString lista = banco.Valor(
        QString("select group_concat(column_name order by ordinal_position) "
                "from information_schema.columns where table_schema = '%1' and table_name = '%2'")
            .arg(banco.Nome(), tabela));
    return lista.split(u',');
}

TEST(AtualizaEsquema, AddsTheSevenColumnsInOrder) {
    BancoTeste banco;
    // A cadparametros row must exist for the update to set RecebeCaixa on it, which is read back
    // as "S" below.
    banco.ExecutaScript("insert into cadparametros (versao) values ('1');\n");
    QStringList alteracoes;
    int comandos = 0;
    // Every statement is counted, but only alter statements are kept, so the size check below
    // counts schema changes alone.
    banco.conexao().AoExecutar = [&](const QString& t) {
        ++comandos;
        if (t.startsWith("alter")) {
            alteracoes << t;
        }
    };
    AtualizaEsquema(banco.conexao());
    // the contingency key, the cash control's two, and the machine of a drawer's session and of
    // a sale
    EXPECT_EQ(alteracoes.size(), 12);
    EXPECT_EQ(banco.Valor("select count(*) from pixrecebedor"), "0");
    EXPECT_EQ(banco.Valor("select count(*) from pixcobranca"), "0");
    EXPECT_EQ(banco.Valor("select RecebeCaixa from cadparametros"), "S");
    EXPECT_EQ(banco.Valor("select count(*) from entregacontingencia"), "0");
    EXPECT_EQ(banco.Valor("select group_concat(column_name order by seq_in_index) from "
                          "information_schema.statistics where table_schema = database() and "
                          "table_name = 'entregacontingencia' and index_name = 'entrega_venda'"),
              "diario,venda_local,aberta_em");
    const QStringList liberacao = colunas(banco, "liberacaopreco");
    const int numped = liberacao.indexOf("numped");
    ASSERT_GE(numped, 0);
    // NumNota must sit right after numped; value() returns an empty string past the end, so a
    // misplaced column fails the comparison rather than reading out of range.
    EXPECT_EQ(liberacao.value(numped + 1), "NumNota");
    for (const char* c : {"vlPedido", "vlDesconto", "percDesconto", "vlEntrega", "vlLiquido"}) {
        EXPECT_TRUE(liberacao.contains(c)) << c;
    }

    alteracoes.clear();
    comandos = 0;
    AtualizaEsquema(banco.conexao());  // a database that has them all: one read, no refusal
    EXPECT_TRUE(alteracoes.isEmpty()) << alteracoes.join(" | ").toStdString();
    EXPECT_EQ(comandos, 1);
}

TEST(AtualizaEsquema, FailingChangeStopsTheRest) {
    BancoTeste banco;
    // With liberacaopreco gone, the first alter on it fails.
    banco.ExecutaScript("drop table liberacaopreco;\n");
    QStringList executados;
    banco.conexao().AoExecutar = [&](const QString& t) { executados << t; };
    try {
        AtualizaEsquema(banco.conexao());
        FAIL() << "the change on a missing table did not fail";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.Mensagem().contains("liberacaopreco")) << e.Mensagem().toStdString();
    }
    EXPECT_EQ(executados.size(), 3);  // the columns read once, change 1, change 2
    // The failing alter is still recorded, so the last recorded text is the statement that failed.
    EXPECT_EQ(executados.last(), "alter table liberacaopreco add vlPedido double default 0");
    // count(RecebeCaixa) counts only non-null values, so zero means no row got a RecebeCaixa value
    // after the failure.
    EXPECT_EQ(banco.Valor("select count(RecebeCaixa) from cadparametros"), "0");
}

}  // namespace

namespace {

TEST(CriaIndices, MakesTheMissingIndexOnceAndKeepsAnExistingOne) {
    BancoTeste banco;
    const QString existe =
        "select count(*) from information_schema.statistics where table_schema = database() "
        "and table_name = 'cadprod' and index_name = 'cadprod_busca'";
    // The index is dropped first, so CriaIndices has one to create; the assert confirms that
    // precondition.
    banco.ExecutaScript("drop index cadprod_busca on cadprod;\n");
    ASSERT_EQ(banco.Valor(existe), "0");
    QStringList criacoes;
    banco.conexao().AoExecutar = [&](const QString& t) {
        if (t.startsWith("create")) {
            criacoes << t;
        }
    };
    CriaIndices(banco.conexao());
    EXPECT_NE(banco.Valor(existe), "0");
    // Exactly one create statement names cadprod_busca on the first run.
    EXPECT_EQ(criacoes.filter("cadprod_busca").size(), 1);
    criacoes.clear();
    CriaIndices(banco.conexao());
    // The second run must issue no create statement for any index, not just this one.
    EXPECT_TRUE(criacoes.isEmpty()) << criacoes.join('|').toStdString();
}

}  // namespace
