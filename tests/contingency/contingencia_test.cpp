// Selling through an outage: the same cashier's script rung up online on one database (the twin)
// and, with the server stopped part of the way, in contingency on another; once the server is
// back the journal is delivered, and both databases must hold the same rows.
#include "contingencia_teste.h"

namespace {

TEST_F(ContingenciaTest, ASaleBegunOnlineIsFinishedInContingencyAndDeliveredOnce) {
    auto antes = [](Registro& r) {
        r.vende("7891234567895");
        r.vende("3", "2");
    };
    auto depois = [](Registro& r) {
        r.vende("17890000000018");  // a further barcode, from the copy
        r.vende("1", "10");         // the quantity price
        r.caixa.CancelarltimoItem1Click();
        r.vende("2", "3");  // stock goes below zero
        r.fecha("20");
    };
    antes(twin);
    depois(twin);
    antes(caixa);
    const QString numped = caixa.caixa.Estado.NumPedAtual;
    servidor.Para();
    depois(caixa);
    EXPECT_TRUE(caixa.operador.mensagens.isEmpty())
        << caixa.operador.mensagens.join('|').toStdString();
    EXPECT_EQ(caixa.caixa.Tela.lblMensagem, "CONTINGÊNCIA");
    EXPECT_FALSE(caixa.caixa.Estado.CupomAberto);

    const EntregaContingencia::Resultado r = entrega();
    EXPECT_EQ(r.entregues, 1);
    EXPECT_TRUE(r.recusas.isEmpty()) << r.recusas.join('|').toStdString();
    EXPECT_EQ(r.avisos, QStringList{provisorio(1) + " (pedido " + numped +
                                    "): estoque de 2 FEIJAO ficou em -2"});
    EXPECT_EQ(linhas(banco), linhas(gemeo));
    EXPECT_EQ(banco.Valor("select group_concat(numped) from pedido"), numped);
    EXPECT_EQ(banco.Valor("select numped from entregacontingencia"), numped);

    DiarioLocal diario(caminhoDiario);
    EXPECT_TRUE(diario.Pendentes().isEmpty());
    EXPECT_EQ(EntregaContingencia(banco.conexao(), diario, caixa.caixa.Sessao)
                  .EntregaPendentes()
                  .entregues,
              0);
    EXPECT_EQ(linhas(banco), linhas(gemeo));
}

}  // namespace

namespace {

// Twenty sales of a cashier, with cancelled items and cancelled sales.
void vinteVendas(Registro& r) {
    // Barcode, code, further barcode, a typed price and a scale label (0,5 of product 1).
    const QStringList codigos{"7891234567895", "2", "3", "17890000000018", "1", "12,50=3",
                              "2000100005002"};
    for (int v = 0; v < 20; ++v) {
        for (int i = 0; i <= v % 4; ++i) {
            r.vende(codigos[(v + i) % codigos.size()], QString::number(1 + (v * i) % 3));
        }
        if (v % 3 == 1) {
            r.caixa.CancelarltimoItem1Click();
        }
        if (v % 5 == 2) {
            r.operador.linha = "1";
            r.caixa.CancelaItem1Click();
        }
        if (v % 7 == 3) {
            r.caixa.CancelarCupom1Click();
        } else if (r.caixa.Estado.CupomAberto) {
            r.fecha(v % 2 ? "5" : "0");
        }
    }
}

// The technician changed the register's password under it: the next command meets the refusal
// when it connects again, and the register goes on in contingency, saying the refusal in its
// own words (once in a message) instead of refusing every scan. Its connections take the new
// settings file once it is copied, and the journal's sale lands as online.
TEST_F(ContingenciaTest, ARefusedPasswordSellsInContingencyAndDeliversWithTheNewFile) {
    const QString texto =
        "servidor recusou a senha deste caixa: copie o pdv-lumira.conf novo do servidor";
    banco.ExecutaScript(
        "create user 'caixa54'@'localhost' identified by 'velha';\n"
        "grant all on " +
        banco.Nome() + ".* to 'caixa54'@'localhost';\n");
    QTemporaryDir configuracao;
    const QString arquivo = configuracao.filePath("pdv-lumira.conf");
    auto escreve = [&arquivo](const char* senha) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[Banco]\nUsuario=caixa54\nChaveAES=1234\nSenhaA=") + senha + "\n");
    };
    escreve("velha");
    Conexao conexao;
    servidor.Dados().Configura(conexao, banco.Nome());
    conexao.Username = "caixa54";
    conexao.Password = "velha";
    conexao.OutrasSenhas = QStringList{"velha"};
    conexao.ArquivoCredenciais = arquivo;
    conexao.TempoLimiteConexaoSegundos = 2;
    conexao.Connect();
    Registro registro(conexao);
    registro.caixa.contingencia = &contingencia;
    for (Registro* r : {&registro, &twin}) {
        r->vende("1");
    }
    banco.ExecutaScript("alter user 'caixa54'@'localhost' identified by 'nova';\n");
    Query id(conexao);
    id.SQL = QStringList{"select connection_id()"};
    id.Open();
    banco.ExecutaScript("kill " + id.Fields(0).AsString() + ";\n");  // as a restart does

    for (Registro* r : {&registro, &twin}) {
        EXPECT_NO_THROW(r->vende("3", "2"));
        EXPECT_NO_THROW(r->vende("3"));
        r->fecha();
    }
    EXPECT_TRUE(registro.caixa.EmContingencia());
    ASSERT_EQ(registro.operador.mensagens.size(), 1)
        << registro.operador.mensagens.join('|').toStdString();
    EXPECT_TRUE(registro.operador.mensagens.first().contains(texto))
        << registro.operador.mensagens.first().toStdString();
    EXPECT_TRUE(registro.caixa.Tela.lblConexao.contains(texto))
        << registro.caixa.Tela.lblConexao.toStdString();

    // The delivery's connection, a copy of the register's, before and after the new file.
    Conexao entrega;
    entrega.CopiaParametros(conexao);
    try {
        entrega.Reconecta();
        ADD_FAILURE() << "connected with the old password";
    } catch (const ErroBanco& e) {
        EXPECT_TRUE(e.SemConexao() && e.ContaRecusada() && !e.ExigeTls());
        EXPECT_TRUE(e.Mensagem().contains(texto)) << e.Mensagem().toStdString();
    }
    escreve("nova");
    Conexao nova;
    nova.CopiaParametros(conexao);
    ASSERT_NO_THROW(nova.Reconecta());
    DiarioLocal diario(caminhoDiario);
    const EntregaContingencia::Resultado r =
        EntregaContingencia(nova, diario, registro.caixa.Sessao).EntregaPendentes();
    EXPECT_EQ(r.entregues, 1);
    EXPECT_TRUE(r.recusas.isEmpty()) << r.recusas.join('|').toStdString();
    EXPECT_EQ(linhas(banco), linhas(gemeo));
}

TEST_F(ContingenciaTest, TwentySalesInContingencyLandAsOnline) {
    vinteVendas(twin);
    servidor.Para();
    vinteVendas(caixa);
    EXPECT_TRUE(
        caixa.operador.mensagens.filter(QRegularExpression("^(?!Venda cancelada)")).isEmpty())
        << caixa.operador.mensagens.join('|').toStdString();
    EXPECT_EQ(DiarioLocal(caminhoDiario).Pendentes().size(), 20);

    const EntregaContingencia::Resultado r = entrega();
    EXPECT_EQ(r.entregues, 20);
    EXPECT_EQ(linhas(banco), linhas(gemeo));
    EXPECT_EQ(banco.Valor("select count(*) from entregacontingencia"), "20");
}

// The register killed mid-sale in contingency comes back with the sale and its items; a delivery
// cut before its COMMIT leaves nothing, one whose COMMIT reply was lost is not done twice.
TEST_F(ContingenciaTest, AKilledRegisterAndCutDeliveriesLoseAndDoubleNothing) {
    for (Registro* r : {&twin}) {
        r->vende("3", "2");
        r->vende("1");
        r->fecha();
        r->vende("2");
        r->vende("7891234567895", "4");
        r->fecha("10");
    }
    servidor.Para();
    caixa.vende("3", "2");
    caixa.vende("1");
    caixa.fecha();
    caixa.vende("2");
    {
        // Killed: a new register process on the same files.
        Contingencia depois{retrato, caminhoDiario};
        Registro reiniciado{banco.conexao()};
        reiniciado.caixa.contingencia = &depois;
        ASSERT_TRUE(reiniciado.caixa.RetomaVendaEmContingencia());
        EXPECT_EQ(reiniciado.caixa.Itens.Itens().size(), 1u);
        EXPECT_EQ(reiniciado.caixa.Tela.lblMensagem, "CONTINGÊNCIA");
        reiniciado.vende("7891234567895", "4");
        reiniciado.fecha("10");
        EXPECT_TRUE(reiniciado.operador.mensagens.isEmpty())
            << reiniciado.operador.mensagens.join('|').toStdString();
    }
    servidor.Inicia();
    DiarioLocal diario(caminhoDiario);
    EntregaContingencia entrega(banco.conexao(), diario, caixa.caixa.Sessao);
    // Cut before the COMMIT, on the first try and on the one run again at once.
    const auto cortada = banco.MataConexaoAntesDe("update entregacontingencia", 2);
    EXPECT_THROW(entrega.EntregaPendentes(), ErroBanco);
    EXPECT_TRUE(*cortada);
    EXPECT_EQ(banco.Valor("select count(*) from pedido"), "0");
    // The COMMIT done, its reply lost.
    banco.CortaRespostaDoProximoCommit();
    EXPECT_THROW(entrega.EntregaPendentes(), ErroBanco);
    EXPECT_EQ(diario.Pendentes().size(), 2);
    EXPECT_EQ(entrega.EntregaPendentes().entregues, 2);
    EXPECT_TRUE(diario.Pendentes().isEmpty());
    EXPECT_EQ(linhas(banco), linhas(gemeo));
}

}  // namespace

namespace {

// The receipt of a sale finished in contingency: as online, with the provisional number and a
// line saying where it was issued.
TEST_F(ContingenciaTest, TheReceiptCarriesTheProvisionalNumber) {
    QStringList cupom, copia;
    caixa.caixa.ImprimirCupomNoFiscal = [&] {
        CupomNaoFiscal documento(caixa.caixa);
        documento.Agora = [] { return QDateTime(QDate(2026, 12, 13), QTime(10, 0)); };
        documento.Query_Pedido();
        cupom = documento.DocumentoImpressora(48);
        copia = documento.CopiaTexto();  // the page printer's copy, without tags
    };
    servidor.Para();
    caixa.vende("7891234567895", "2");
    caixa.vende("3");
    caixa.fecha();
    ASSERT_FALSE(cupom.isEmpty());
    EXPECT_EQ(cupom.mid(8, 4),
              (QStringList{"* * * DOCUMENTO SEM VALOR FISCAL * * *", "</linha_simples>",
                           "</ce>EMITIDO EM CONTINGENCIA", "</linha_simples>"}));
    const QString numero = provisorio(1);
    EXPECT_TRUE(numero.startsWith("C3-")) << numero.toStdString();
    EXPECT_TRUE(cupom.contains("</ae>PEDIDO: " + numero + " (PROVISORIO)"))
        << cupom.join('\n').toStdString();
    EXPECT_TRUE(cupom.contains("</ae>000001 UN  ARROZ")) << cupom.join('\n').toStdString();
    EXPECT_TRUE(cupom.contains("<N>VALOR A RECEBER............................40,00</N>"))
        << cupom.join('\n').toStdString();
    EXPECT_TRUE(cupom.contains("</abre_gaveta>"));
    EXPECT_TRUE(copia.contains("EMITIDO EM CONTINGENCIA")) << copia.join('\n').toStdString();
    EXPECT_TRUE(copia.contains("PEDIDO: " + numero + " (PROVISORIO)"))
        << copia.join('\n').toStdString();
    servidor.Inicia();
    EXPECT_EQ(banco.Valor("select count(*) from pedido"), "0");  // nothing until the delivery
}

}  // namespace

namespace {

// A sale begun online and finished in contingency: its receipt keeps the sale's number in its
// four digits, beside the journal's number, and the customer's block is what an online receipt
// prints (no empty city line).
TEST_F(ContingenciaTest, ASaleBegunOnlineKeepsItsNumberOnTheReceipt) {
    QStringList cupom, copia;
    caixa.caixa.ImprimirCupomNoFiscal = [&] {
        CupomNaoFiscal documento(caixa.caixa);
        documento.Query_Pedido();
        cupom = documento.DocumentoImpressora(48);
        copia = documento.CopiaTexto();
    };
    caixa.vende("1");
    const QString numped = caixa.caixa.Estado.NumPedAtual;
    servidor.Para();
    caixa.vende("3");
    caixa.fecha();
    const QString pedido =
        "PEDIDO: " + numped.rightJustified(4, u'0') + " - " + provisorio(1) + " (PROVISORIO)";
    const qsizetype linha = cupom.indexOf("</ae>" + pedido);
    ASSERT_GE(linha, 0) << cupom.join('\n').toStdString();
    EXPECT_EQ(cupom.mid(linha - 2, 5),
              (QStringList{"</ce>EMITIDO EM CONTINGENCIA", "</linha_simples>", "</ae>" + pedido,
                           "CONSUMIDOR", QString(48, u'-')}));
    EXPECT_TRUE(copia.contains(pedido)) << copia.join('\n').toStdString();
    servidor.Inicia();
}

// In contingency a code the copy lacks is "not found" for real: the product search opens, and
// searches the copy.
TEST_F(ContingenciaTest, TheProductSearchReadsTheCopy) {
    QStringList achados;
    caixa.caixa.MostraConsultaProdutos = [&] {
        ConsultaProdutos consulta(caixa.caixa);
        consulta.Edit1Change("CAF");
        for (const auto& linha : consulta.Linhas()) {
            achados << linha.codprod + " " + linha.descricao;
        }
        EXPECT_TRUE(consulta.Escolhe(0));
    };
    servidor.Para();
    caixa.vende("1");  // enters contingency
    caixa.vende("999999");
    EXPECT_EQ(achados, QStringList{"3 CAFE"});
    EXPECT_EQ(caixa.caixa.qryProdutoEscolhido.FieldByName("descricao").AsString(), "CAFE");
    servidor.Inicia();
    EXPECT_EQ(banco.Valor("select count(*) from pedido"), "0");
}

}  // namespace

namespace {

// Two register processes delivering the same journal at once: each sale lands once.
TEST_F(ContingenciaTest, TwoProcessesDeliveringTogetherDeliverEachSaleOnce) {
    servidor.Para();
    for (int v = 0; v < 3; ++v) {
        caixa.vende("7891234567895", QString::number(v + 1));
        caixa.vende("3");
        caixa.fecha();
    }
    servidor.Inicia();
    auto processo = [&] {
        Conexao conexao;
        servidor.Dados().Configura(conexao, banco.Nome());
        conexao.Connect();
        DiarioLocal diario(caminhoDiario);
        try {
            EntregaContingencia(conexao, diario, caixa.caixa.Sessao).EntregaPendentes();
        } catch (const ErroBanco&) {
            // a lock waited out behind the other process: its next round delivers the rest
        }
    };
    std::thread a(processo), b(processo);
    a.join();
    b.join();
    processo();  // the next round, whatever a waited-out lock left
    EXPECT_EQ(banco.Valor("select count(*) from entregacontingencia"), "3");
    EXPECT_EQ(banco.Valor("select count(*) from pedido where Estatistica='S'"), "3");
    EXPECT_EQ(banco.Valor("select count(*) from pedidoitens"), "6");
    EXPECT_EQ(banco.Valor("select qtestoque from cadprod where codprod=1"), "94");
    EXPECT_TRUE(DiarioLocal(caminhoDiario).Pendentes().isEmpty());
}

}  // namespace
