// The demo shop is consistent with itself: every row that names a sale, a customer or a product
// names one the demo has, so that its own sales never meet another sale's leftovers (a credit
// marked as spent by a sale that does not exist is freed when a demo sale of that number ends).
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoTest, EveryRowNamesWhatTheDemoHas) {
    BancoTeste banco;
    banco.CarregaDemo();
    const std::pair<const char*, const char*> orfaos[] = {
        {"credits spent by a missing sale",
         "select count(*) from credcli where NumPedDest is not null and NumPedDest <> 0 and "
         "NumPedDest not in (select numped from pedido)"},
        {"credits of a missing customer",
         "select count(*) from credcli where CodCli is not null and CodCli <> 0 and CodCli not "
         "in (select codcli from cadcliente)"},
        {"items of a missing sale",
         "select count(*) from pedidoitens where numped not in (select numped from pedido)"},
        {"tenders of a missing sale",
         "select count(*) from cadformapag where numped not in (select numped from pedido)"},
        {"receivables of a missing sale",
         "select count(*) from contasreceber where numped is not null and numped not in (select "
         "numped from pedido)"},
        {"barcodes of a missing product",
         "select count(*) from codbarras where codprod not in (select codprod from cadprod)"},
        {"a consumer customer that does not exist",
         "select count(*) from cadparametos where CodCliConsumidor not in (select codcli from "
         "cadcliente)"},
    };
    for (const auto& [oque, sql] : orfaos) {
        EXPECT_EQ(banco.Valor(sql), "0") << oque;
    }
}

}  // namespace
