// The sale window against a server the test stops and starts again: the cashier reads the outage
// in the register's words, no product search opens, the status line says what happened, and the
// same sale goes on when the server is back.
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/servidor_proprio.h"
#include "windows/pdv_lumira_p.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

TEST(QuedaNaJanela, TheOutageIsSaidAndTheSaleGoesOnWhenTheServerIsBack) {
    ServidorProprio servidor;
    BancoTeste banco(servidor.Dados());
    banco.ExecutaScript(
        "insert into cadparametos (codfilial, CodCliConsumidor) values (1, 1);\n"
        "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
        "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque) values (123, "
        "'FEIJAO 1KG', 'UN', 8.99, '7891234567895', 50);\n");
    banco.conexao().TempoLimiteConexaoSegundos = 2;
    DialogosRoteirizados dialogos;
    TfrmPdvLumiraP janela(banco.conexao(), dialogos);
    janela.caixa().Sessao.NomeLogin = "CAIXA";
    janela.caixa().qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
    int buscas = 0;
    janela.caixa().MostraConsultaProdutos = [&buscas] { ++buscas; };
    janela.show();
    auto digita = [&](const QString& texto) {
        QTest::keyClicks(janela.Edit1, texto);
        QTest::keyClick(janela.Edit1, Qt::Key_Return);
    };

    digita("7891234567895");
    const QString numped = janela.caixa().Estado.NumPedAtual;
    servidor.Para();
    digita("7891234567895");
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{"Sem conexão com o servidor de dados (localhost). Verifique a rede; a "
                          "venda em andamento está preservada."});
    EXPECT_EQ(buscas, 0);
    EXPECT_TRUE(janela.lblConexao->isVisibleTo(&janela));
    EXPECT_EQ(janela.lblConexao->text(), QString("SEM CONEXÃO (localhost)"));
    EXPECT_EQ(janela.lblTotal->text(), "8,99");

    servidor.Inicia();
    digita("7891234567895");
    EXPECT_EQ(dialogos.Mensagens().size(), 1);
    EXPECT_TRUE(janela.lblConexao->text().startsWith("Conexão restabelecida (localhost) às "));
    EXPECT_EQ(janela.caixa().Estado.NumPedAtual, numped);
    EXPECT_EQ(janela.lblTotal->text(), "17,98");
    EXPECT_EQ(banco.Valor("select count(*) from pedidoitens where numped=" + numped), "2");
}

}  // namespace
