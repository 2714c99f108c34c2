/*
 * Checks how a register with an open sale finds, lists, identifies and registers customers, and
 * how the profit of a sale's items is recomputed. SetUp seeds one parameter row, five customers
 * and three products, logs a session in and opens a sale, so every test starts with a pedido row
 * linked to customer 1, the parameter's CodCliConsumidor. The search functions fill either
 * caixa.qryCliente or a separate Query, and nomes reads either one back as an ordered list of
 * codcli values. InformaCliente is driven by setting its Tela fields, calling the exit handlers
 * that look a customer up, and then calling btnFinalizarClick, which writes cadcliente and the
 * sale's customer. RecalcularLucro is checked against item and sale figures worked out by hand.
 */
#include "payment/busca_cliente.h"
#include "payment/informa_cliente.h"
#include "payment/lucro.h"
#include "selling/caixa.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"

#include <gtest/gtest.h>

namespace {

// Customers with CPFs and phones, and an open sale.
class ClienteTest : public testing::Test {
protected:
    // The rows are inserted before AbrirCupom1Click because opening the sale reads the parameter
    // row. Customer 5 has a blank name and only a fantasia, customer 3 carries '%' and '_' in its
    // name and fantasia, product 2 is priced 0 and product 3 has a NULL cost; each feeds one edge
    // case below.
    void SetUp() override {
        banco.ExecutaScript(
            "insert into cadparametos (codfilial, CodCliConsumidor) values (1, 1);\n"
            "insert into cadcliente (codcli, cliente, fantasia, cpf, cnpj, tel1, cidade, uf, "
            "endereco, numero) values (1, 'CONSUMIDOR', '', '', '', '', 'CAMPINAS', 'SP', '', ''), "
            "(2, 'MARIA APARECIDA', '', '529.982.247-25', '', '(19)99876-5432', 'CAMPINAS', "
            "'SP', 'RUA A', '10'), (3, 'JOSE 100% PEREIRA', 'ZE_DO_PAO', '111.444.777-35', '', "
            "'(19)98111-2233', 'SUMARE', 'SP', 'RUA B', '2'), (4, 'PADARIA MARIA LTDA', "
            "'PADARIA', '', '11.222.333/0001-81', '', 'CAMPINAS', 'SP', 'RUA C', '3'), (5, '', "
            "'SEM NOME', '', '', '', '', '', '', '');\n"
            "insert into cadprod (codprod, descricao, und, punit, pcusto, qtestoque) values (1, "
            "'ARROZ', 'UN', 10, 6, 100), (2, 'BRINDE', 'UN', 0, 0, 100), (3, 'CAFE', 'UN', 10, "
            "NULL, 100);\n");
        // The session's user name "CAIXA" and code "7" are what the new- and updated-customer rows
        // are expected to carry as usuario, usualteracao and codusuario.
        caixa.Sessao = {"CAIXA", "7", "3", "1"};
        // qryParametros must point at branch 1's row before the sale is opened on the next line.
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa.AbrirCupom1Click();
    }
    // Returns one value as text, so tests pack several columns into one string with concat_ws and
    // compare it whole.
    QString v(const QString& sql) { return banco.Valor(sql); }
    // Walks the query from First to Eof and collects codcli in the query's order, so expectations
    // check order as well as membership.
    QStringList nomes(Query& q) {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            r << q.FieldByName("codcli").AsString();
        }
        return r;
    }
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    Caixa caixa{banco.conexao(), dialogos};
};

// The formatted and the digits-only CPF both find customer 2, and the bare CNPJ digits find
// customer 4 although it is stored with dots, a slash and a dash. "MARIA" matches two names, one
// of them a company.
TEST_F(ClienteTest, QuickSearchByDocumentOrName) {
    const std::pair<const char*, QStringList> casos[] = {
        {"529.982.247-25", {"2"}},
        {"52998224725", {"2"}},
        {"11222333000181", {"4"}},
        {"MARIA", {"2", "4"}},
        {"100%", {"3"}},  // % and _ are taken literally
        {"E_D", {}},
        {"XYZ", {}},  // a text without digits matches no blank document
    };
    for (const auto& [texto, codigos] : casos) {
        // Each case replaces the contents of caixa.qryCliente, so the previous case's rows never
        // leak into the next comparison.
        BuscaClienteRapida(caixa, texto);
        EXPECT_EQ(nomes(caixa.qryCliente), codigos) << texto;
    }
}

// An empty filter lists 1, 3, 2, 4, which is alphabetical by name: CONSUMIDOR, JOSE, MARIA,
// PADARIA. Customer 5, whose name is blank, is left out.
TEST_F(ClienteTest, TheListShowsNamedCustomersAndAChoiceBecomesTheSales) {
    Query lista(banco.conexao());
    ListaClientes(lista, "");
    EXPECT_EQ(nomes(lista), (QStringList{"1", "3", "2", "4"}));
    ListaClientes(lista, "PADARIA");
    EXPECT_EQ(nomes(lista), (QStringList{"4"}));
    // The list's cpfcnpj column falls back to the CNPJ when the CPF is blank, and cidade joins
    // city and state as "CITY - UF".
    EXPECT_EQ(lista.FieldByName("cpfcnpj").AsString(), "11.222.333/0001-81");
    EXPECT_EQ(lista.FieldByName("cidade").AsString(), "CAMPINAS - SP");
    // "ZE_DO" matches the fantasia "ZE_DO_PAO", so the list filter also looks at the fantasia. The
    // address column joins the street and the number with ", ".
    ListaClientes(lista, "ZE_DO");
    EXPECT_EQ(nomes(lista), (QStringList{"3"}));
    EXPECT_EQ(lista.FieldByName("endereco").AsString(), "RUA B, 2");

    // The query text is captured so the next call can be shown to set only CodCliVenda without
    // reopening qryCliente.
    const QString antes = caixa.qryCliente.SQL.join(" ");
    EscolheCliente(caixa, 3, false);  // from F3: only the closing's customer
    EXPECT_EQ(caixa.Estado.CodCliVenda, 3);
    EXPECT_EQ(caixa.qryCliente.SQL.join(" "), antes);
    // With the second argument true, qryCliente is reloaded on the chosen customer, so its fields
    // show customer 2.
    EscolheCliente(caixa, 2, true);  // from the payment window
    EXPECT_EQ(caixa.qryCliente.FieldByName("cliente").AsString(), "MARIA APARECIDA");
}

// A known CPF loads customer 3 (Novo stays false) and fills name and phone. Finishing then updates
// only what changed and sets the open sale's codcli to 3.
TEST_F(ClienteTest, IdentifyingByCpfOrPhoneUpdatesAndLinksTheSale) {
    InformaCliente cliente(caixa);
    cliente.Tela.edtCPF = "111.444.777-35";
    cliente.edtCPFExit();
    EXPECT_FALSE(cliente.Novo);
    EXPECT_EQ(cliente.Tela.edtNome, "JOSE 100% PEREIRA");
    EXPECT_EQ(cliente.Tela.edtTelefone, "(19)98111-2233");
    cliente.Tela.dtNascimento = "30/11/1965";
    cliente.Tela.edtNumero = "3900";
    cliente.btnFinalizarClick();
    // The birth date typed as dd/MM/yyyy is stored as 1965-11-30, and "dtultalteracao =
    // current_date" yields 1 only when the update stamped today.
    EXPECT_EQ(v("select concat_ws('|', numero, dtnascimento, usualteracao, dtultalteracao = "
                "current_date) from cadcliente where codcli=3"),
              "3900|1965-11-30|CAIXA|1");
    EXPECT_EQ(v("select codcli from pedido"), "3");

    // A second InformaCliente on the same register finds customer 2 by phone alone and fills in
    // its CPF.
    InformaCliente porTelefone(caixa);
    porTelefone.Tela.edtTelefone = "(19)99876-5432";
    porTelefone.edtTelefoneExit();
    EXPECT_EQ(porTelefone.CodigoDoCliente, "2");
    EXPECT_EQ(porTelefone.Tela.edtCPF, "529.982.247-25");
}

// A CPF not in cadcliente marks the form as new with code "0", and finishing inserts a row under a
// code the database assigns.
TEST_F(ClienteTest, ANewCpfInsertsACustomerWithTheOperator) {
    InformaCliente cliente(caixa);
    cliente.Tela.edtCPF = "390.533.447-05";
    cliente.edtCPFExit();
    EXPECT_TRUE(cliente.Novo);
    EXPECT_EQ(cliente.CodigoDoCliente, "0");
    // The name keeps its quote, semicolons and dashes, and loses ESC, BEL and the tab.
    // "TABLE\x1b\x07 cadcliente;\t --" becomes "TABLE cadcliente; --".
    cliente.Tela.edtNome = "ANA' ; DROP TABLE\x1b\x07 cadcliente;\t --";  // controls dropped
    cliente.Tela.dtNascimento = "01/07/1990";
    cliente.Tela.edtCodMunicipio = "3509502";
    cliente.btnFinalizarClick();
    // The new code is not known to the test, so it is found again by the CPF that was typed.
    const QString codcli = v("select codcli from cadcliente where cpf='390.533.447-05'");
    EXPECT_EQ(v("select concat_ws('|', cliente, usuario, codusuario, dtcadastro = current_date, "
                "codmunicipio) from cadcliente where codcli=" +
                codcli),
              "ANA' ; DROP TABLE cadcliente; --|CAIXA|7|1|3509502");
    EXPECT_EQ(v("select codcli from pedido"), codcli);
}

// An empty CPF is refused with one message, and the field is reset to the all-zero mask.
TEST_F(ClienteTest, RefusalsLeaveEverythingAsItWas) {
    InformaCliente cliente(caixa);
    cliente.Tela.edtCPF = "";
    cliente.edtCPFExit();
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Documento Inválido"});
    EXPECT_EQ(cliente.Tela.edtCPF, "000.000.000-00");
    EXPECT_FALSE(cliente.Novo);

    cliente.Tela.edtNome = "SEM DATA";
    // Without a birth date the write fails with ErroBanco, and the customer count stays at the
    // seeded 5.
    EXPECT_THROW(cliente.btnFinalizarClick(), ErroBanco);  // no birth date: nothing saved
    EXPECT_EQ(v("select count(*) from cadcliente"), "5");

    cliente.Tela.dtNascimento = "01/01/2000";
    // With a date but no customer looked up, finishing targets code 0. No row is added, and the
    // sale keeps customer 1.
    cliente.btnFinalizarClick();  // no lookup: an update of customer 0 links nothing
    EXPECT_EQ(v("select count(*) from cadcliente"), "5");
    EXPECT_EQ(v("select codcli from pedido"), "1");
}

// An empty answer from the postal-code service only shows a message. When the answer has several
// addresses, the last one fills the form.
TEST_F(ClienteTest, TheLastAddressOfThePostalCodeFillsTheForm) {
    InformaCliente cliente(caixa);
    cliente.CEP1BuscaEfetuada({});
    EXPECT_EQ(dialogos.Mensagens(), QStringList{"Nenhum Endereço encontrado"});
    // Each address lists type, street, complement, district, city, municipality code and state.
    // The second address is the one used: "Avenida" is joined to the street, accents are dropped,
    // text is upper-cased, and surrounding spaces are trimmed.
    cliente.CEP1BuscaEfetuada({{"", "Rua Um", "", "Centro", "Campinas", "3509502", "SP"},
                               {"Avenida", "José de Sousa Campos ", " lado ímpar", "Cambuí",
                                "Campinas", " 3509502 ", " SP "}});
    EXPECT_EQ(cliente.Tela.edtEndereco, "AVENIDA JOSE DE SOUSA CAMPOS");
    EXPECT_EQ(cliente.Tela.edtComplemento, "") << "which numbers the code covers";
    EXPECT_EQ(cliente.Tela.edtBairro, "CAMBUI");
    EXPECT_EQ(cliente.Tela.edtCidade, "CAMPINAS");
    EXPECT_EQ(cliente.Tela.edtCodMunicipio, "3509502");
    EXPECT_EQ(cliente.Tela.edtUF, "SP");
    // A 300-character street is cut to 100 characters, and a three-letter state "SAO" is cut to
    // "SA".
    cliente.CEP1BuscaEfetuada({{"", QString(300, u'x'), "", "", "", "", "SAO"}});
    EXPECT_EQ(cliente.Tela.edtEndereco.size(), 100);
    EXPECT_EQ(cliente.Tela.edtUF, "SA");
    // Control characters of the answer are dropped.
    cliente.CEP1BuscaEfetuada({{"", "Rua\x1b Dois", "", "Cen\x07tro", "Campinas", "", "SP"}});
    EXPECT_EQ(cliente.Tela.edtEndereco, "RUA DOIS");
    EXPECT_EQ(cliente.Tela.edtBairro, "CENTRO");
    // A street's range of numbers is no complement of the customer's address; a building is.
    const std::pair<const char*, const char*> complementos[] = {
        {"até 1099 - lado ímpar", ""},
        {"de 1100 ao fim", ""},
        {"de 2 a 98 - lado par", ""},
        {"1001/1999", ""},
        {"Bloco B", "BLOCO B"},
        {"Loja 2", "LOJA 2"},
        {"Edifício Delta", "EDIFICIO DELTA"}};
    // Each complement is tried alone on the same street. Number ranges, sides of the street and
    // "1001/1999" are blanked, while building, block and shop names are kept upper-cased and
    // without accents.
    for (const auto& [servico, esperado] : complementos) {
        cliente.CEP1BuscaEfetuada({{"", "Rua Um", servico, "Centro", "Campinas", "", "SP"}});
        EXPECT_EQ(cliente.Tela.edtComplemento, esperado) << servico;
    }
}

// Item 1 sells 2 for 20 at a cost of 6, giving cost 12, profit 8 and 40 %. Item 2 is free, so
// profit is 0 and the percentage is 100. Item 3 has a NULL cost, read as 0, so profit is 10 and
// the percentage is 100. Item 99 has no product, so its preset vllucro of -1 stays and its
// percentages are 0.
TEST_F(ClienteTest, ProfitOfTheItemsAndOfTheSale) {
    banco.ExecutaScript(
        "insert into pedidoitens (numped, codprod, qt, punit, vlliq) select numped, 1, 2, 10, 20 "
        "from pedido;\n"
        "insert into pedidoitens (numped, codprod, qt, punit, vlliq) select numped, 2, 1, 0, 0 "
        "from pedido;\n"
        "insert into pedidoitens (numped, codprod, qt, punit, vlliq) select numped, 3, 1, 10, 10 "
        "from pedido;\n"
        "insert into pedidoitens (numped, codprod, qt, punit, vlliq) select numped, 99, 1, 5, 5 "
        "from pedido;\n"
        "update pedidoitens set vllucro=-1 where codprod=99;\n");
    // The sale number is taken from the register state set when SetUp opened the sale.
    const QString numped = caixa.Estado.NumPedAtual;
    RecalcularLucro(banco.conexao(), numped);
    EXPECT_EQ(v("select group_concat(concat_ws('/', codprod, pcusto, vlcusto, vllucro, perlucro, "
                "vllucroreal, perlucroreal) order by coditem separator ' ') from pedidoitens"),
              "1/6/12/8/40/8/40 2/0/0/0/100/0/100 3/0/0/10/100/10/100 99/0/0/-1/0/0/0");
    // 35 sold, real cost 12: (35 - 12) * 100 / 35
    EXPECT_EQ(v("select concat_ws('|', vlcusto, round(perlucroreal, 4), vlpcustovendareal) from "
                "pedido"),
              "12|65.7143|12");

    // A discount equal to the 35 sold leaves a net total of 0. The real profit percentage then
    // comes out as 0 rather than a division by zero.
    banco.ExecutaScript("update pedido set vldesconto=35;\n");  // net total 0
    RecalcularLucro(banco.conexao(), numped);
    EXPECT_EQ(v("select perlucroreal from pedido"), "0");
}

}  // namespace
