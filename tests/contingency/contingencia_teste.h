/*
 * Sets up the contingency tests: the same shop's rows loaded into two test databases on one server
 * process, a register that sells on the first and can fall back to contingency, a twin register
 * that sells online on the second, and a temporary folder holding the catalogue copy and the
 * journal. Registro drives the cashier's screen through vende and fecha, while Operador answers
 * every dialog without a person. SetUp must load schema and shop into both databases before the
 * copy is taken from banco. linhas compares the two databases, and entrega starts the server again
 * and delivers the journal's pending sales.
 */
#pragma once

// The shared set-up of the contingency tests: one shop on two databases (the twin rung up online),
// a register with its cashier, and the journal's and copy's files.
#include "contingency/contingencia.h"
#include "contingency/entrega_contingencia.h"
#include "contingency/resolucao_retidas.h"
#include "documents/cupom_nao_fiscal.h"
#include "locais/arquivo_sqlite.h"
#include "locais/diario_local.h"
#include "locais/retrato_local.h"
#include "payment/cobranca_pix.h"
#include "payment/fechamento_venda.h"
#include "payment/finalizacao_venda.h"
#include "registro/dialogos.h"
#include "selling/caixa.h"
#include "selling/consulta_produtos.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "support/servidor_proprio.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ctime>
#include <thread>

// Both databases start from these rows. Product 1 starts with 100 in stock, so three sales of 1, 2
// and 3 units leave 94. Product 2 starts with only 1, so selling more drives its stock below zero.
// Product 1 costs 9 from 10 units up, and product 3 can also be scanned by a second barcode.
inline constexpr const char* kLoja =
    "insert into cadparametros (versao, RecebeCaixa) values ('1', 'S');\n"
    "insert into cadparametos (codfilial, CodCliConsumidor) values (1, 1);\n"
    "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
    "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D'), (2, 'CARTAO', "
    "'CC'), (4, 'PIX', 'PX');\n"
    "insert into cadprod (codprod, descricao, und, punit, pcusto, ean13, qtestoque, quota) "
    "values (1, 'ARROZ', 'UN', 10, 6, '7891234567895', 100, 100), (2, 'FEIJAO', 'KG', 8.5, 5, "
    "NULL, 1, 1), (3, 'CAFE', 'UN', 20, 12, NULL, 100, 100);\n"
    "insert into codbarras (codprod, codbarras) values (3, '17890000000018');\n"
    "insert into PrecoQtde (codprod, qtde, preco) values (1, 10, 9);\n";

// A cashier who answers Yes, names a line when asked, and pays what the script says.
struct Operador : Dialogos {
    // Every message text is kept, so a test can require that there were none, or exactly one.
    QStringList mensagens;
    QString linha;
    // Pergunta always answers yes, so every confirmation goes ahead.
    void Mensagem(const QString&, const QString& texto, Icone) override { mensagens << texto; }
    bool Pergunta(const QString&, const QString&, Icone) override { return true; }
    // Entrada never cancels: it returns linha even when linha is empty. A test sets linha, for
    // example "1", before cancelling an item by its line.
    std::optional<QString> Entrada(const QString&, const QString&, const QString&) override {
        return linha;
    }
};

// One register on a database, with what its cashier does.
struct Registro {
    explicit Registro(Conexao& conexao) : caixa(conexao, operador) {
        caixa.Sessao = {"CAIXA", "7", "3", "1"};
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        // The callback stands in for the payment window. It captures this, so the Registro must
        // stay where it was built for as long as caixa can call it.
        caixa.MostraDescEspecial = [this] {
            Pagamento p(operador);
            FinalizacaoVenda finalizacao(caixa, p);
            // Starts from the total on the screen, puts the script's card amount on the card, then
            // pays whatever balance the window shows in cash.
            p.DefineValorPedido(Dinheiro::DeTexto(caixa.Tela.lblTotal));
            p.Tela.EdtCartao = Dinheiro::DeTexto(cartao);
            p.Alterado(Pagamento::Campo::Cartao);
            p.Tela.edtDinheiro = p.Tela.edtSaldo;
            p.Alterado(Pagamento::Campo::Dinheiro);
            EntradaFinalizacao entrada;
            entrada.spParcelas = 2;
            // If finishing is refused, VendaFinalizada is cleared, so closing leaves the sale
            // open.
            if (!finalizacao.btnFinalizarClick(entrada)) {
                caixa.Estado.VendaFinalizada = false;
            }
        };
    }
    void vende(const QString& codigo, const QString& qt = "1") {
        // The quantity is written before the code because AchaProd reads both fields when it looks
        // up the product.
        caixa.Tela.EditNum15 = qt;
        caixa.Tela.Edit1 = codigo;
        caixa.AchaProd();
    }
    void fecha(const QString& noCartao = "0") {
        // The card share is stored here for MostraDescEspecial to read. "0" pays everything in
        // cash.
        cartao = noCartao;
        FechamentoVenda(caixa).EncerrarVenda1Click();
    }
    Operador operador;
    Caixa caixa;
    QString cartao = "0";
};

class ContingenciaTest : public testing::Test {
protected:
    void SetUp() override {
        for (BancoTeste* b : {&banco, &gemeo}) {
            AtualizaEsquema(b->conexao());
            b->ExecutaScript(kLoja);
        }
        // A two-second limit makes commands on a stopped server fail quickly, so the register
        // enters contingency without waiting.
        banco.conexao().TempoLimiteConexaoSegundos = 2;
        // The copy is read from banco only after the shop rows are in, so the register sells from
        // those rows while the server is down.
        RetratoLocal(retrato).Atualiza(banco.conexao(), 1);
        // Only the main register gets the contingency; the twin has none, so it can only sell
        // online.
        caixa.caixa.contingencia = &contingencia;
    }
    // Every row the sales wrote, without the numbers and times that differ by nature.
    static QStringList linhas(BancoTeste& b) {
        // Returns five strings, one per table. Each string joins that table's rows in a fixed
        // order, so two databases match only if every row matches.
        QStringList l;
        for (const char* sql :
             {"concat_ws('|', codcli, vltotal, vlliquido, vldesconto, Estatistica, codmoeda, "
              "VlTroco) order by numped) from pedido",
              "concat_ws('|', codprod, qt, punit, vlliq, vldesc, numitem, codcli) order by "
              "numped, coditem) from pedidoitens",
              "concat_ws('|', moeda, parcela, vlliq, dtvencimento, codcli) order by numped, "
              "codconta) from contasreceber",
              "concat_ws('|', codmoeda, parcela, valor) order by id) from cadformapag",
              "concat_ws('|', codprod, qtestoque, quota) order by codprod) from cadprod"}) {
            // For example, this builds "select group_concat(concat_ws('|', codprod, qtestoque,
            // quota) order by codprod) from cadprod".
            l << b.Valor(QStringLiteral("select group_concat(") + sql);
        }
        return l;
    }
    // SQL on the journal's file, beside the register's own connection to it.
    void diarioExecuta(const QString& sql) {
        // Opens its own handle on the journal file, separate from the register's.
        ArquivoSqlite arquivo(caminhoDiario);
        QSqlDatabase banco = arquivo.Banco();
        ArquivoSqlite::Executa(banco, sql);
    }
    // The number the receipt of the journal's sale `local` printed ("C3-" and its time of day).
    QString provisorio(qint64 local) { return DiarioLocal(caminhoDiario).Le(local)->Provisorio(); }
    EntregaContingencia::Resultado entrega() {
        // The server is started before delivery, and the delivery uses the register's own session.
        servidor.Inicia();
        DiarioLocal diario(caminhoDiario);
        return EntregaContingencia(banco.conexao(), diario, caixa.caixa.Sessao).EntregaPendentes();
    }

    // Members are initialized in declaration order. So the server exists before both databases,
    // and the folder exists before the two file paths, the contingency and the registers that use
    // them.
    ServidorProprio servidor;
    BancoTeste banco{servidor.Dados()};
    BancoTeste gemeo{servidor.Dados()};
    QTemporaryDir pasta;
    QString retrato = pasta.filePath("retrato.sqlite");
    QString caminhoDiario = pasta.filePath("contingencia.sqlite");
    Contingencia contingencia{retrato, caminhoDiario};
    Registro caixa{banco.conexao()};
    Registro twin{gemeo.conexao()};
};
