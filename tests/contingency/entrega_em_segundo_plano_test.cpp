#include "contingency/entrega_em_segundo_plano.h"
#include "locais/diario_local.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A server that refuses the register's account (both passwords) delivers nothing, and the
// window is told why, to say it on the status line.
TEST(EntregaEmSegundoPlano, ARefusedAccountIsToldToTheWindow) {
    BancoTeste banco;
    QTemporaryDir pasta;
    const QString diario = pasta.filePath("contingencia.sqlite");
    {
        DiarioLocal d(diario);
        const qint64 venda = d.AbreVenda();
        d.Encerra(venda);
    }
    Conexao recusada;
    recusada.CopiaParametros(banco.conexao());
    recusada.Password = "errada";
    recusada.OutrasSenhas = {"errada", "tambem-errada"};
    EntregaEmSegundoPlano entrega(recusada, diario, {"CAIXA", "7", "3", "1"});
    std::optional<EntregaEmSegundoPlano::Situacao> vista;
    entrega.AoVerificar = [&](const EntregaEmSegundoPlano::Situacao& s) { vista = s; };
    entrega.Pede();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vista.has_value(); }, 20000));
    EXPECT_FALSE(vista->servidorResponde);
    EXPECT_EQ(vista->pendentes, 1);
    EXPECT_EQ(vista->contaRecusada,
              "O servidor recusou a senha deste caixa: copie o pdv-lumira.conf novo do servidor.");
}

}  // namespace
