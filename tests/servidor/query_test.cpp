/*
 * Tests Query against a test database. They cover how fields read (names matched regardless of
 * case, numbers with a decimal comma, null as empty text), row navigation, generated keys, named
 * parameters, deferred writes inside EmTransacao, batched opens with AbreJuntas, and errors
 * carrying the server's code and text. The later namespaces test Conexao: a read is repeated on a
 * new connection, while a write, or anything inside a transaction, is not. They also check that a
 * lock wait timeout is reported once. Statements are observed through AoExecutar, and connections
 * are ended with BancoTeste's MataConexao and MataConexaoAntesDe.
 */
#include "servidor/query.h"
#include "servidor/erro_banco.h"
#include "servidor/transacao.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// banco is declared before q, and members are built in declaration order, so the connection exists
// when q is constructed on it.
class QueryTest : public testing::Test {
protected:
    BancoTeste banco;
    Query q{banco.conexao()};
};

TEST_F(QueryTest, ReadsFieldsTheWayTheRegisterDoes) {
    // The pedido row is used only by the second query, further down.
    banco.ExecutaScript(
        "insert into cadprod (codprod, descricao, punit, qtestoque, ean13) "
        "values (7, 'LEITE', 2.5, 10, NULL);\n"
        "insert into pedido (numped, dtpedido, hrpedido, codcli) "
        "values (5, '2026-12-13', '09:05:07', 1);\n");
    q.SQL << "select codprod, descricao, punit, qtestoque, ean13, 12.50*2 decimal_calc,"
          << " count(*) over () contagem"
          << " from cadprod";
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    // Field names match whatever their case: CODPROD and Descricao both find the lower-case
    // columns.
    EXPECT_EQ(q.FieldByName("CODPROD").AsString(), "7");
    EXPECT_EQ(q.FieldByName("Descricao").AsString(), "LEITE");
    // AsString writes decimals with a comma, so 2.5 reads as "2,5".
    EXPECT_EQ(q.FieldByName("punit").AsString(), "2,5");
    EXPECT_EQ(q.FieldByName("qtestoque").AsString(), "10");
    EXPECT_DOUBLE_EQ(q.FieldByName("punit").AsFloat(), 2.5);
    EXPECT_EQ(q.FieldByName("codprod").AsInteger(), 7);
    EXPECT_TRUE(q.FieldByName("ean13").IsNull());
    // A null reads as empty text, so only IsNull tells null apart from an empty string.
    EXPECT_EQ(q.FieldByName("ean13").AsString(), "");
    // 12.50*2 is a decimal result, yet it reads as "25", without trailing zeros.
    EXPECT_EQ(q.FieldByName("decimal_calc").AsString(), "25");
    EXPECT_EQ(q.FieldByName("contagem").AsInteger(), 1);

    q.Close();
    q.SQL.clear();
    q.SQL << "select dtpedido, hrpedido from pedido";
    q.Open();
    // Date columns read as dd/MM/yyyy text, while AsDateTime still gives the real date.
    EXPECT_EQ(q.FieldByName("dtpedido").AsString(), "13/12/2026");
    EXPECT_EQ(q.FieldByName("hrpedido").AsString(), "09:05:07");
    EXPECT_EQ(q.FieldByName("dtpedido").AsDateTime().date(), QDate(2026, 12, 13));
}

TEST_F(QueryTest, SameNamedColumnsGiveTheFirst) {
    banco.ExecutaScript(
        "insert into cadperfil (codperfil, descricao) values (1, 'PERFIL');\n"
        "insert into cadusuario (login, senha, perfil, status) values ('ANA', 'x', 1, 'S');\n");
    // The column list holds two descricao columns, the literal first and cadperfil's own second;
    // FieldByName returns the first.
    q.SQL << "select 'primeiro' descricao, cadperfil.* from cadperfil";
    q.Open();
    EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), "primeiro");
    // An unknown field name throws ErroBanco instead of giving an empty field.
    EXPECT_THROW(q.FieldByName("naoexiste"), ErroBanco);
}

TEST_F(QueryTest, NavigatesRows) {
    banco.ExecutaScript(
        "insert into cadmarcas (codmarca, marca) values (1, 'A'), (2, 'B'), (3, 'C');\n");
    q.SQL << "select marca from cadmarcas order by codmarca";
    q.Open();
    QStringList lidas;
    for (q.First(); !q.Eof(); q.Next()) {
        lidas << q.FieldByName("marca").AsString();
    }
    EXPECT_EQ(lidas, QStringList({"A", "B", "C"}));
    // After Last, RecNo is 3 for the third of three rows, so it counts from 1, and Eof stays false
    // while positioned on that row.
    q.Last();
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_EQ(q.FieldByName("marca").AsString(), "C");
    EXPECT_FALSE(q.Eof());

    q.Close();
    q.SQL.clear();
    q.SQL << "select marca from cadmarcas where codmarca = 99";
    q.Open();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_EQ(q.FieldByName("marca").AsString(), "");  // no row reads as empty
}

TEST_F(QueryTest, InsertGivesTheGeneratedKey) {
    // Inserir takes a table and column-value pairs and returns the key the server generated for
    // the new row.
    const qint64 primeiro = q.Inserir(
        "pedido", {{"dtpedido", QDate(2026, 12, 13)}, {"hrpedido", QTime(10, 0)}, {"codcli", 1}});
    const qint64 segundo = q.Inserir(
        "pedido", {{"dtpedido", QDate(2026, 12, 13)}, {"hrpedido", QTime(10, 1)}, {"codcli", 1}});
    EXPECT_GT(primeiro, 0);
    // Two inserts in a row give keys one apart, e.g. 41 then 42.
    EXPECT_EQ(segundo, primeiro + 1);
    // QTime(10, 1) is stored and read back as "10:01:00".
    EXPECT_EQ(banco.Valor(QString("select hrpedido from pedido where numped=%1").arg(segundo)),
              "10:01:00");
}

TEST_F(QueryTest, TypedTextTravelsAsParameters) {
    banco.ExecutaScript("insert into cadmarcas (codmarca, marca) values (1, 'A');\n");
    // Each text would change the query if it were pasted into the SQL. ":marca" checks that a
    // value shaped like a placeholder is not substituted again, and the 5000-character string
    // checks a long value.
    const QString perigosos[] = {"x' or '1'='1", "\\'; drop table cadmarcas; --",
                                 "a\"b",         QString(5000, u'z'),
                                 ":marca",       "é%_"};
    for (const QString& texto : perigosos) {
        q.Close();
        q.SQL.clear();
        // The same placeholder used twice takes the value at both places.
        q.SQL << "select count(*) n from cadmarcas where marca = :marca or marca = :marca";
        q.ParamByName("marca", texto);
        q.Open();
        EXPECT_EQ(q.FieldByName("n").AsInteger(), 0) << texto.left(40).toStdString();
    }
    q.Close();
    q.SQL.clear();
    q.SQL << "update cadmarcas set marca = :marca where codmarca = :codigo";
    q.ParamByName("marca", perigosos[1]);
    q.ParamByName("codigo", 1);
    // ExecSQL returns the number of affected rows: 1 here.
    EXPECT_EQ(q.ExecSQL(), 1);
    EXPECT_EQ(banco.Valor("select marca from cadmarcas"), perigosos[1]);
}

// A placeholder in a comment is no placeholder: a value with a line break cannot end the comment
// and run as a statement, even with the server taking backslashes as plain characters. A
// statement's extra results, errors included, are refused, and the connection goes on.
TEST_F(QueryTest, CommentsHoldNoValuesAndExtraResultsAreRefused) {
    banco.ExecutaScript("insert into cadmarcas (codmarca, marca) values (1, 'A');\n");
    // NO_BACKSLASH_ESCAPES makes a backslash a plain character, so quoting of values cannot lean
    // on backslash escapes.
    q.SQL << "set session sql_mode = concat(@@sql_mode, ',NO_BACKSLASH_ESCAPES')";
    q.ExecSQL();
    q.Close();
    // Lines are joined with a line break, so the -- comment ends at the end of the first line, and
    // :nota inside it is not a placeholder.
    q.SQL = QStringList{"select count(*) n from cadmarcas -- conferida por :nota",
                        "where marca = :marca"};
    // If this value were written into the comment, its line break would end the comment and run
    // the delete.
    q.ParamByName("nota", "x\n; delete from cadmarcas; select '");
    q.ParamByName("marca", "A");
    q.Open();
    // n = 1 shows the where clause still filtered on marca, and the next check shows nothing was
    // deleted.
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
    EXPECT_EQ(banco.Valor("select count(*) from cadmarcas"), "1");

    for (const char* sql : {"select 1 n; select 2 n", "select 1 n; select * from nao_existe",
                            "update cadmarcas set marca='B'; update cadmarcas set marca='C'"}) {
        q.Close();
        q.SQL = QStringList{sql};
        // The void cast gives both branches of the conditional the same type; updates go through
        // ExecSQL, selects through Open.
        EXPECT_THROW(QString(sql).startsWith("update") ? (void)q.ExecSQL() : q.Open(), ErroBanco)
            << sql;
    }
    q.Close();
    q.SQL = QStringList{"select marca from cadmarcas"};
    q.Open();
    // "C" is what the batch's second update wrote, so both updates ran on the server before the
    // refusal. The point is that the connection still answers afterwards.
    EXPECT_EQ(q.FieldByName("marca").AsString(), "C") << "the connection goes on";
}

// Values travel written into the statement: each keeps the type a bound value has, and texts
// come back byte for byte.
TEST_F(QueryTest, ValuesKeepTheirTypesAndTextsTheirCharacters) {
    q.SQL << "select :texto t, :nulo n, :dia d, :hora h, :momento m, :inteiro i,"
          << " round(:dobro * 1, 2) r, :verdade v, ':texto' literal";
    // The text mixes accented letters, a four-byte emoji, a backslash, both quote kinds, a line
    // break and a NUL character, all of which must come back unchanged.
    const QString texto = QString::fromUtf8("ação 😀 \\ ' \" \n ") + QChar(0) + " fim";
    q.ParamByName("texto", texto);
    // A null QString is sent as SQL NULL.
    q.ParamByName("nulo", QString());
    q.ParamByName("dia", QDate(2026, 12, 13));
    q.ParamByName("hora", QTime(18, 5, 7, 250));
    q.ParamByName("momento", QDateTime(QDate(2026, 12, 2), QTime(18, 0)));
    // 9007199254740993 is 2^53 + 1, which no double holds exactly, so reading it back whole shows
    // the integer never went through a double.
    q.ParamByName("inteiro", Q_INT64_C(9007199254740993));
    q.ParamByName("dobro", 1.005);  // a double just under 1.005: rounded as a double, 1.0
    q.ParamByName("verdade", true);
    q.Open();
    EXPECT_EQ(q.FieldByName("t").AsString(), texto);
    EXPECT_TRUE(q.FieldByName("n").IsNull());
    // A date parameter comes back in ISO form, not the dd/MM/yyyy that a date column gives.
    EXPECT_EQ(q.FieldByName("d").AsString().left(10), "2026-12-13");
    // startsWith allows extra fractional digits while still requiring the 250 ms to survive.
    EXPECT_TRUE(q.FieldByName("h").AsString().startsWith("18:05:07.25"))
        << q.FieldByName("h").AsString().toStdString();
    EXPECT_TRUE(q.FieldByName("m").AsString().startsWith("2026-12-02 18:00:00"))
        << q.FieldByName("m").AsString().toStdString();
    EXPECT_EQ(q.FieldByName("i").AsString(), "9007199254740993");
    EXPECT_DOUBLE_EQ(q.FieldByName("r").AsFloat(), 1.0);
    // true reads back as 1.
    EXPECT_EQ(q.FieldByName("v").AsInteger(), 1);
    // ':texto' inside quotes is a literal, not a placeholder.
    EXPECT_EQ(q.FieldByName("literal").AsString(), ":texto");
}

// A transaction's writes that wait are sent at its end, before the COMMIT; an error among them
// rolls back everything, and the statements after it never ran.
TEST_F(QueryTest, WritesThatWaitGoAtTheEndAndFailAsOne) {
    banco.ExecutaScript("insert into cadmarcas (codmarca, marca) values (1, 'A');\n");
    QStringList vistos;
    banco.conexao().AoExecutar = [&vistos](const QString& t) { vistos << t; };
    EmTransacao(banco.conexao(), [&] {
        q.SQL = QStringList{"update cadmarcas set marca = :m where codmarca = 1"};
        q.ParamByName("m", "B");
        // ExecSQLAdiado queues the statement for the transaction's end, so closing q and giving it
        // new SQL does not lose the queued one.
        q.ExecSQLAdiado();
        q.Close();
        q.SQL = QStringList{"insert into cadmarcas (codmarca, marca) values (2, 'C')"};
        q.ExecSQLAdiado();
    });
    EXPECT_EQ(vistos.size(), 2);  // each statement seen, though both went together at the end
    EXPECT_EQ(banco.Valor("select group_concat(marca order by codmarca) from cadmarcas"), "B,C");

    EXPECT_THROW(
        EmTransacao(banco.conexao(),
                    [&] {
                        q.Close();
                        q.SQL = QStringList{"update cadmarcas set marca = 'D'"};
                        q.ExecSQLAdiado();
                        q.SQL =
                            QStringList{"insert into cadmarcas (codmarca, marca) values (2, 'E')"};
                        q.ExecSQLAdiado();  // a duplicate key
                        q.SQL =
                            QStringList{"insert into cadmarcas (codmarca, marca) values (3, 'F')"};
                        q.ExecSQLAdiado();
                    }),
        ErroBanco);
    // The failed batch left B,C as they were: the update to D was rolled back and the insert of F
    // never took effect.
    EXPECT_EQ(banco.Valor("select group_concat(marca order by codmarca) from cadmarcas"), "B,C");
    // The connection goes on: nothing of the failed batch is left waiting.
    q.Close();
    q.SQL = QStringList{"select count(*) n from cadmarcas"};
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 2);
}

TEST_F(QueryTest, ReadsOpenedTogetherKeepTheirOwnRows) {
    banco.ExecutaScript("insert into cadmarcas (codmarca, marca) values (1, 'A'), (2, 'B');\n");
    Query outra(banco.conexao()), vazia(banco.conexao());
    q.SQL = QStringList{"select marca from cadmarcas where codmarca = :c"};
    q.ParamByName("c", 2);
    outra.SQL = QStringList{"select codmarca, marca from cadmarcas order by codmarca"};
    vazia.SQL = QStringList{"select marca from cadmarcas where codmarca = 9"};
    // AbreJuntas opens all three queries together, yet each one keeps only its own rows.
    Query::AbreJuntas({&q, &outra, &vazia});
    EXPECT_EQ(q.FieldByName("marca").AsString(), "B");
    EXPECT_EQ(outra.RecordCount(), 2);
    // CampoDaLinha counts rows from zero: row 1 of the ordered result is codmarca 2, "B".
    EXPECT_EQ(outra.CampoDaLinha(1, "marca").AsString(), "B");
    // A query with no rows is still active, and is empty rather than failed.
    EXPECT_TRUE(vazia.Active());
    EXPECT_TRUE(vazia.IsEmpty());

    outra.SQL = QStringList{"select colunaquenaoexiste from cadmarcas"};
    try {
        Query::AbreJuntas({&q, &outra});
        FAIL() << "no error";
    } catch (const ErroBanco& e) {
        // One bad query makes the whole AbreJuntas call throw, carrying the server's
        // unknown-column code, 1054.
        EXPECT_EQ(e.Codigo(), 1054);
    }
}

TEST_F(QueryTest, RepeatedTextReusesThePreparedStatement) {
    banco.ExecutaScript("insert into cadmarcas (codmarca, marca) values (1, 'A'), (2, 'B');\n");
    q.SQL << "select marca from cadmarcas where codmarca = :c";
    // Going back to code 1 after 2 checks that reusing the statement picks up the new value each
    // time.
    for (int codigo : {1, 2, 1}) {
        q.ParamByName("c", codigo);
        q.Open();
        EXPECT_EQ(q.FieldByName("marca").AsString(), codigo == 1 ? "A" : "B");
    }
}

TEST_F(QueryTest, ErrorsCarryTheServerMessage) {
    q.SQL << "select colunaquenaoexiste from cadprod";
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.Mensagem().contains("colunaquenaoexiste")) << e.Mensagem().toStdString();
        EXPECT_EQ(e.Codigo(), 1054);
    }
    // A failed Open leaves the query inactive.
    EXPECT_FALSE(q.Active());
    q.Close();
    q.SQL.clear();
    q.SQL << "insert into cadprod (codprod, descricao) values (1, 'A')";
    q.ExecSQL();
    // Running the same insert again hits the key already written, so it throws.
    EXPECT_THROW(q.ExecSQL(), ErroBanco);  // duplicate key
}

TEST_F(QueryTest, StatementsAreSentAsJoinedLines) {
    QStringList vistos;
    banco.conexao().AoExecutar = [&vistos](const QString& t) { vistos << t; };
    q.SQL << "select 1"
          << "from dual";
    q.Open();
    // The SQL lines reach the server joined by "\n", with no trailing line break, as one text.
    EXPECT_EQ(vistos, QStringList{"select 1\nfrom dual"});
}

}  // namespace

namespace {

// A read that meets a lost connection runs once more on a new one; a write cut on its way fails,
// in the register's words, and the next statement connects again.
TEST(Conexao, AReadIsRepeatedOnANewConnectionAWriteIsNot) {
    BancoTeste banco;
    Conexao& conexao = banco.conexao();
    int conexoes = 0, reconexoes = 0;
    // AfterConnect counts connections opened; AoReconectar counts the automatic reconnections
    // after a loss.
    conexao.AfterConnect = [&conexoes] { ++conexoes; };
    conexao.AoReconectar = [&reconexoes] { ++reconexoes; };
    Query q(conexao);
    q.SQL << "select codmarca from cadmarcas where codmarca = :c";
    q.ParamByName("c", 1);
    q.Open();  // prepared on the first connection
    const QString id = banco.Valor("select connection_id()");
    banco.MataConexao();

    q.ParamByName("c", 1);
    // The read meets the dead connection, reconnects once and succeeds; a new connection_id proves
    // it is another session.
    EXPECT_NO_THROW(q.Open());
    EXPECT_EQ(conexoes, 1);
    EXPECT_EQ(reconexoes, 1);
    EXPECT_NE(banco.Valor("select connection_id()"), id);

    // Ended while idle, the next statement goes on a new connection: nothing had left yet.
    banco.MataConexao();
    EXPECT_EQ(banco.Valor("select count(*) from cadmarcas"), "0");
    EXPECT_EQ(reconexoes, 2);
    banco.MataConexaoAntesDe("insert into cadmarcas");  // ended as the write leaves
    Query escrita(conexao);
    escrita.SQL << "insert into cadmarcas (marca) values (:m)";
    escrita.ParamByName("m", "X");
    try {
        escrita.ExecSQL();
        ADD_FAILURE() << "a write cut by the loss is not repeated on its own";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.SemConexao());
        EXPECT_EQ(e.Mensagem(),
                  "Sem conexão com o servidor de dados (127.0.0.1). Verifique a "
                  "rede; a venda em andamento está preservada.");
    }
    // The cut insert left no row, and it was not repeated.
    EXPECT_EQ(banco.Valor("select count(*) from cadmarcas"), "0");
    escrita.ParamByName("m", "Y");
    EXPECT_NO_THROW(escrita.ExecSQL());
    // The next write reconnects on its own, the third reconnection in this test.
    EXPECT_EQ(reconexoes, 3);
}

}  // namespace

namespace {

// A read inside a transaction that meets a lost connection never goes on on a new one: the
// statements after it would commit one by one. The transaction runs again whole, or not at all.
TEST(Conexao, NothingOfACutTransactionRunsOnANewConnection) {
    BancoTeste banco;
    Conexao& conexao = banco.conexao();
    // The returned flag, read at the end, confirms that the cut really happened.
    const auto cortada = banco.MataConexaoAntesDe("select count(*) n from cadmarcas", 2);
    auto insere = [&](const char* marca) {
        Query q(conexao);
        q.SQL << "insert into cadmarcas (marca) values (:m)";
        q.ParamByName("m", marca);
        q.ExecSQL();
    };
    EXPECT_THROW(EmTransacao(conexao,
                             [&] {
                                 insere("ANTES");
                                 Query q(conexao);
                                 q.SQL << "select count(*) n from cadmarcas";
                                 q.Open();
                                 insere("DEPOIS");
                             }),
                 ErroBanco);
    EXPECT_TRUE(*cortada);
    // Zero rows means "ANTES" was rolled back with the lost connection and "DEPOIS" never ran.
    EXPECT_EQ(banco.Valor("select count(*) from cadmarcas"), "0");
}

}  // namespace

namespace {

// A row another register keeps locked: the command waits a little less than its time limit and
// says so in the register's words; it is not run again (that would hold the register twice as
// long), and nothing of it stays.
TEST(Conexao, ALockWaitedOutIsSaidOnceAndNotWaitedForAgain) {
    BancoTeste banco;
    banco.ExecutaScript("insert into cadmarcas (codmarca, marca) values (1, 'A');\n");
    Conexao outroCaixa;
    ServidorTeste::Atual().Configura(outroCaixa, banco.Nome());
    outroCaixa.Connect();
    // trava keeps outroCaixa's transaction open for the rest of the test, so the for update lock
    // stays held.
    Transacao trava(outroCaixa);
    Query travada(outroCaixa);
    travada.SQL << "select marca from cadmarcas where codmarca = 1 for update";
    travada.Open();

    Conexao& conexao = banco.conexao();
    conexao.TempoLimiteConexaoSegundos = 4;  // a reply is awaited 2 s, a lock 1 s
    // The connection is reopened so that it runs under the new limit.
    conexao.Disconnect();
    conexao.Connect();
    int vezes = 0;
    try {
        EmTransacao(conexao, [&] {
            ++vezes;
            Query q(conexao);
            q.SQL << "update cadmarcas set marca = 'B' where codmarca = 1";
            q.ExecSQL();
        });
        ADD_FAILURE() << "the lock was never released";
    } catch (const ErroBanco& e) {
        // 1205 is the server's lock wait timeout error.
        EXPECT_EQ(e.Codigo(), 1205);
        EXPECT_TRUE(e.Mensagem().startsWith(
            "O servidor de dados (127.0.0.1) está ocupado com outra venda. Tente de novo"))
            << e.Mensagem().toStdString();
    }
    // The transaction body ran only once, so the timed-out lock was not waited for again.
    EXPECT_EQ(vezes, 1);
    // The failed transaction is over, leaving the connection outside any transaction.
    EXPECT_FALSE(conexao.EmTransacao());
}

}  // namespace
