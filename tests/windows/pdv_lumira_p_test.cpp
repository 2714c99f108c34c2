#include "windows/pdv_lumira_p.h"
#include "data/conexao.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>
#include <QLabel>

namespace {

TEST(TfrmPdvLumiraP, ClosingIsRefusedWhileASaleIsOpen) {
    Conexao conexao;
    DialogosRoteirizados dialogos;
    TfrmPdvLumiraP janela(conexao, dialogos);
    janela.show();
    janela.Estado().CupomAberto = true;
    EXPECT_FALSE(janela.close());
    EXPECT_TRUE(janela.isVisible());
    ASSERT_EQ(dialogos.Exibidos().size(), 1);
    EXPECT_EQ(dialogos.Exibidos()[0].titulo, "Aviso do Sistema");
    EXPECT_EQ(dialogos.Exibidos()[0].texto, "Impossível Fechar - Existe um Cupom Aberto!");
    EXPECT_EQ(dialogos.Exibidos()[0].icone, Icone::Informacao);
    EXPECT_EQ(janela.lblMensagem->text(), "CAIXA LIVRE");

    janela.Estado().CupomAberto = false;
    EXPECT_TRUE(janela.close());
    EXPECT_EQ(janela.lblMensagem->text(), "OFF-LINE");
    EXPECT_EQ(dialogos.Exibidos().size(), 1);
}

}  // namespace
