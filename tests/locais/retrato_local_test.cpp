// The local copy of what selling needs: what it holds, who may read it, and a refresh that fails
// half-way leaving the copy in place as it was.
#include "locais/retrato_local.h"
#include "locais/arquivo_sqlite.h"
#include "servidor/erro_banco.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

class RetratoLocalTest : public testing::Test {
protected:
    void SetUp() override {
        banco.ExecutaScript(
            "insert into cadparametos (codfilial, CodCliConsumidor, CodProdNFe) values (1, 5, "
            "'R'), (2, 6, 'N');\n"
            "insert into cadcliente (codcli, cliente) values (5, 'CONSUMIDOR'), (6, 'OUTRO'), (7, "
            "'MARIA');\n"
            "insert into cadmarcas (codmarca, marca) values (3, 'BOA');\n"
            "insert into cadprod (codprod, descricao, und, punit, ean13, referencia, CodMarca, "
            "Excluido) values (1, 'ARROZ', 'UN', 10.5, '7891234567895', 'R-1', 3, 'N'), (2, "
            "'FEIJAO', 'KG', 8, NULL, NULL, NULL, 'S');\n"
            "insert into codbarras (codprod, codbarras) values (1, '17891234567892');\n"
            "insert into PrecoQtde (codprod, qtde, preco) values (1, 10, 9.9);\n"
            "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D');\n"
            "insert into cadfunc (codfunc, nome, ativo) values (1, 'ANA', 'S');\n");
    }
    // The rows of a query on the copy, one text per row, columns joined by "|".
    QStringList linhas(const QString& sql) {
        ArquivoSqlite arquivo(retrato.Caminho(), ArquivoSqlite::SoLeitura);
        QSqlQuery q(arquivo.Banco());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList resultado;
        while (q.next()) {
            QStringList colunas;
            for (int i = 0; i < q.record().count(); ++i) {
                colunas << q.value(i).toString();
            }
            resultado << colunas.join('|');
        }
        return resultado;
    }

    BancoTeste banco;
    QTemporaryDir pasta;
    RetratoLocal retrato{pasta.filePath("operador/retrato.sqlite")};
};

TEST_F(RetratoLocalTest, HoldsWhatSellingReadsAndOnlyTheOwnerReadsIt) {
    const RetratoLocal::Resumo feito = retrato.Atualiza(banco.conexao(), 1);
    EXPECT_EQ(feito.produtos, 2);
    EXPECT_TRUE(feito.feitoEm.isValid());
    EXPECT_EQ(retrato.Le().produtos, 2);
    EXPECT_EQ(retrato.Le().codfilial, 1);
    EXPECT_EQ(QFile::permissions(retrato.Caminho()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);

    EXPECT_EQ(linhas("select codprod, descricao, und, punit, ean13, referencia, CodMarca, Excluido "
                     "from cadprod order by codprod"),
              (QStringList{"1|ARROZ|UN|10.5|7891234567895|R-1|3|N", "2|FEIJAO|KG|8||||S"}));
    EXPECT_EQ(linhas("select codprod from codbarras where codbarras = '17891234567892'"),
              QStringList{"1"});
    EXPECT_EQ(linhas("select preco from PrecoQtde where codprod = 1 and 12 >= qtde"),
              QStringList{"9.9"});
    // The branch's own parameter row and consumer customer, not another branch's.
    EXPECT_EQ(linhas("select codfilial, CodCliConsumidor, CodProdNFe from cadparametos"),
              QStringList{"1|5|R"});
    EXPECT_EQ(linhas("select codcli, cliente from cadcliente"), QStringList{"5|CONSUMIDOR"});
    EXPECT_EQ(linhas("select marca from cadmarcas"), QStringList{"BOA"});
    EXPECT_EQ(linhas("select moeda from cadmoeda"), QStringList{"DINHEIRO"});
    EXPECT_EQ(linhas("select nome from cadfunc"), QStringList{"ANA"});
}

TEST_F(RetratoLocalTest, ARefreshCutHalfWayLeavesTheCopyInPlace) {
    retrato.Atualiza(banco.conexao(), 1);
    banco.ExecutaScript(
        "insert into cadprod (codprod, descricao, punit) values (3, 'CAFE', 20);\n");
    banco.MataConexaoAntesDe("select codprod, codbarras from codbarras");
    try {
        retrato.Atualiza(banco.conexao(), 1);
        ADD_FAILURE() << "the cut refresh did not fail";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.SemConexao());
    }
    EXPECT_EQ(retrato.Le().produtos, 2);
    EXPECT_EQ(linhas("select count(*) from cadprod"), QStringList{"2"});
    EXPECT_FALSE(QFile::exists(retrato.Caminho() + ".novo"));

    EXPECT_EQ(retrato.Atualiza(banco.conexao(), 1).produtos, 3);  // connects again by itself
    EXPECT_EQ(linhas("select descricao from cadprod where codprod = 3"), QStringList{"CAFE"});
}

TEST(RetratoLocal, NoCopyReadsAsNothing) {
    QTemporaryDir pasta;
    EXPECT_FALSE(RetratoLocal(pasta.filePath("nada.sqlite")).Le().feitoEm.isValid());
}

}  // namespace
