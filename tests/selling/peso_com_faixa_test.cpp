// A product sold by the kilo and weighed by the checkout scale is priced at the quantity tier its
// weight reaches, whatever way the scan takes: on an open sale or as the sale's first scan, by its
// barcode or its internal code.
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>

namespace {

TEST(PesoComFaixa, AWeighedProductTakesTheTierOfItsWeight) {
    // 50,00 a kilo; 45,00 from 1 kg, 40,00 from 2 kg.
    struct Peso {
        const char* quilos;
        const char* unitario;
        const char* item;  // qt x punit = vlliq, as written
    };
    const Peso pesos[] = {
        {"2,500", "40,00", "2.5 x 40 = 100"},  // the 2 kg tier, not the 1 kg one
        {"0,500", "50,00", "0.5 x 50 = 25"},   // below every tier: no tier of 1 kg
        {"1,000", "45,00", "1 x 45 = 45"},
    };
    struct Caminho {
        const char* nome;
        bool vendaAberta;
        const char* codigo;
    };
    const Caminho caminhos[] = {
        {"open sale, barcode", true, "7896000000507"},
        {"open sale, internal code", true, "7"},
        {"first scan, barcode", false, "7896000000507"},
        {"first scan, internal code", false, "7"},
    };
    for (const Caminho& caminho : caminhos) {
        for (const Peso& peso : pesos) {
            SCOPED_TRACE(std::string(caminho.nome) + ", " + peso.quilos + " kg");
            BancoTeste banco;
            AtualizaEsquema(banco.conexao());
            banco.CriaFilialComConsumidor(
                "insert into cadprod (codprod, descricao, und, punit, ean13, qtestoque, quota, "
                "Excluido, foradelinha) values\n"
                " (1, 'ARROZ', 'UN', 27.9, '7891234567895', 100, 100, 'N', 'N'),\n"
                " (7, 'PICANHA', 'KG', 50, '7896000000507', 100, 100, 'N', 'N');\n"
                "insert into PrecoQtde (codprod, qtde, preco) values (7, 1, 45), (7, 2, 40);\n");
            DialogosRoteirizados dialogos;
            Caixa caixa(banco.conexao(), dialogos);
            caixa.Sessao.CodFilial = QStringLiteral("1");
            caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
            caixa.LePesoDaBalanca = [&peso] {
                return Caixa::PesoDaBalanca{QString::fromLatin1(peso.quilos), {}};
            };
            auto vende = [&caixa](const char* codigo) {
                caixa.Tela.EditNum15 = QStringLiteral("1");
                caixa.Tela.Edit1 = QString::fromLatin1(codigo);
                caixa.AchaProd();
            };
            if (caminho.vendaAberta) {
                vende("7891234567895");
                ASSERT_TRUE(caixa.Estado.CupomAberto);
            }
            vende(caminho.codigo);
            EXPECT_EQ(dialogos.Mensagens().join('|').toStdString(), "");
            EXPECT_EQ(banco
                          .Valor("select concat(qt, ' x ', punit, ' = ', vlliq) from pedidoitens "
                                 "where codprod = 7")
                          .toStdString(),
                      peso.item);
            EXPECT_EQ(caixa.Tela.lblUnitario.toStdString(), peso.unitario);
            EXPECT_EQ(caixa.Tela.EditNum15.toStdString(), "1") << "the next item starts from 1";
        }
    }
}

}  // namespace
