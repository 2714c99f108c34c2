// A held sale settled from a terminal, for a register whose window cannot start: what it holds
// and why shown, the technician's answer, the supervisor's login checked as the release window
// checks it, and the settlement recorded.
#include "app/vendas_retidas_terminal.h"
#include "contingency/contingencia.h"
#include "locais/diario_local.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

TEST(VendasRetidasNoTerminal, ATechnicianSettlesAHeldSaleWithASupervisor) {
    BancoTeste banco;
    AtualizaEsquema(banco.conexao());
    // CAIXA lacks LiberaPreco and GERENTE has it; the logins below use these two accounts.
    banco.ExecutaScript(
        "insert into cadusuario (codusur, login, senha, status, LiberaPreco) values (7, "
        "'CAIXA', 'C1', 'S', 'N'), (9, 'GERENTE', 'GER1', 'S', 'S');\n");
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("contingencia.sqlite");
    {
        // The journal is closed at the end of this block, before Contingencia opens the same file.
        DiarioLocal diario(caminho);
        diario.DefineAutor({"7", "CAIXA", "3"});
        // A fixed clock keeps the sale's provisional number the same from run to run.
        diario.Agora = [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 5)); };
        const qint64 venda = diario.AbreVenda();
        diario.Registra(venda, "item",
                        {{"coditem", -1},
                         {"codprod", 3},
                         {"descricao", "CAFE"},
                         {"qt", "2"},
                         {"punit", 20.0},
                         {"vlliq", 40.0}});
        diario.Registra(venda, "fecha", {{"trabalho", QJsonObject{{"liquido", "400000"}}}});
        diario.Encerra(venda);
        // Marks the closed sale as refused by the server; the terminal shows this as "Recusada
        // pelo servidor: ...".
        diario.MarcaErro(venda, "conflito: o pedido 999 já foi entregue");
    }
    DialogosRoteirizados dialogos;
    Caixa caixa(banco.conexao(), dialogos);
    Contingencia contingencia(pasta.filePath("retrato.sqlite"), caminho);

    // A cashier without the right is refused; nothing settled.
    QString respostas = "s\nCAIXA\nc1\n";
    QString dito;
    QTextStream entrada(&respostas), saida(&dito);
    // The run returns 0 although nothing was settled.
    EXPECT_EQ(VendasRetidasNoTerminal(caixa, contingencia, entrada, saida), 0);
    EXPECT_TRUE(dito.contains("Venda C3-100500 de ")) << dito.toStdString();
    EXPECT_TRUE(dito.contains("2 x CAFE\nTotal 40,00\nRecusada pelo servidor: conflito"))
        << dito.toStdString();
    EXPECT_TRUE(dito.contains("0 venda(s) resolvida(s).")) << dito.toStdString();
    // No settlement row is written for a refused login.
    EXPECT_EQ(banco.Valor("select count(*) from contingenciaresolvida"), "0");

    // The answers are read one per line, in the order the terminal asks for them.
    respostas = "n\ns\nCAFE VENDIDO EM DOBRO\nGERENTE\nger1\n";
    dito.clear();
    QTextStream entrada2(&respostas), saida2(&dito);
    EXPECT_EQ(VendasRetidasNoTerminal(caixa, contingencia, entrada2, saida2), 0);
    EXPECT_TRUE(dito.contains("A venda C3-100500 foi deixada de lado: CAFE VENDIDO EM DOBRO"))
        << dito.toStdString();
    // The row records action L, the reason, the value 40.00, supervisor 9 and the register's code
    // 3 from DefineAutor.
    EXPECT_EQ(banco.Valor("select concat_ws('|', provisorio, acao, motivo, valor, codsupervisor, "
                          "codcaixa) from contingenciaresolvida"),
              "C3-100500|L|CAFE VENDIDO EM DOBRO|40.00|9|3");
    dito.clear();
    QString nada;
    QTextStream entrada3(&nada), saida3(&dito);
    // With empty input and no held sale left, the run returns 0 at once.
    EXPECT_EQ(VendasRetidasNoTerminal(caixa, contingencia, entrada3, saida3), 0);
    EXPECT_TRUE(dito.startsWith("Nenhuma venda retida")) << dito.toStdString();
}

}  // namespace
