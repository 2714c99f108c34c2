// The till's day through the sale window's keys: the opening after the login, selling refused
// while the drawer is closed, a cash drop with its slip, the blind closing with a shortage a
// supervisor releases, and the closing report on paper.
#include "payment/liberacao_preco.h"
#include "selling/login_operador.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/erro_banco.h"
#include "support/arquivos_teste.h"
#include "support/banco_teste.h"
#include "support/dialogos_roteirizados.h"
#include "turno/turno_caixa.h"
#include "windows/fechamento_caixa.h"
#include "windows/pdv_lumira_p.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class GavetaNaJanela : public testing::Test {
protected:
    void SetUp() override {
        AtualizaEsquema(banco.conexao());
        banco.ExecutaScript(
            "insert into cadparametros (versao, RecebeCaixa) values ('1', 'S');\n"
            "insert into cadparametos (codfilial, CodCliConsumidor, nomefilial, ControlaCaixa, "
            "LimiteDiferencaCaixa) values (1, 1, 'MERCADO TESTE', 'S', 5);\n"
            "insert into cadcliente (codcli, cliente) values (1, 'CONSUMIDOR');\n"
            "insert into cadmoeda (codmoeda, moeda, tipo) values (1, 'DINHEIRO', 'D');\n"
            "insert into cadusuario (codusur, login, senha, status, LiberaPreco) values (7, "
            "'CAIXA', 'c1', 'S', 'N'), (9, 'GERENTE', 'ger1', 'S', 'S');\n"
            "insert into cadprod (codprod, descricao, und, punit) values (1, 'ARROZ', 'UN', "
            "27.9);\n");
        Caixa& caixa = janela.caixa();
        caixa.Sessao = {"CAIXA", "7", "3", "1"};
        caixa.qryParametros.SQL = QStringList{"select * from cadparametos where codfilial=1"};
        caixa.qryParametros.Open();
        janela.LerINI();
        janela.Gaveta().AoFechar = [this] { ++voltasAoLogin; };
        janela.show();
        QApplication::setActiveWindow(&janela);
        (void)QTest::qWaitForWindowActive(&janela);
    }
    // Once the window titled `titulo` is open over the others, `f` works it (looked for every
    // few milliseconds without blocking, so that windows opened one after the other each find
    // their answer).
    static void quandoAbrir(const QString& titulo, std::function<void(QWidget*)> f) {
        auto* vigia = new QTimer;
        vigia->setInterval(10);
        QObject::connect(vigia, &QTimer::timeout, [vigia, titulo, f] {
            QWidget* janela = QApplication::activeModalWidget();
            if (janela && janela->windowTitle() == titulo && janela->isVisible()) {
                vigia->stop();
                vigia->deleteLater();
                f(janela);
            }
        });
        vigia->start();
    }
    // Types into the window's focused field (waiting for the window to have one: a loaded
    // machine shows windows late), then presses `tecla`.
    static void digita(QWidget* janela, const QString& texto, int tecla = Qt::Key_Return) {
        QTest::qWaitFor([&] { return janela->focusWidget() != nullptr; }, 2000);
        QWidget* campo = janela->focusWidget() ? janela->focusWidget() : janela;
        if (!texto.isEmpty()) {
            QTest::keyClicks(campo, texto);
        }
        QTest::keyClick(janela->focusWidget() ? janela->focusWidget() : janela, Qt::Key(tecla));
    }
    // The window's field named `nome` gets the focus (the cashier's first field).
    static void comecaEm(QWidget* janela, const char* nome) {
        if (auto* campo = janela->findChild<QWidget*>(QString::fromLatin1(nome))) {
            campo->setFocus();
        }
    }
    void comControl(int tecla) {
        QTest::keyClick(janela.Edit1, Qt::Key(tecla), Qt::ControlModifier);
    }
    QByteArray impresso() { return LeArquivo(pasta.filePath("cupom.bin")); }
    QString v(const QString& sql) { return banco.Valor(sql); }

    QTemporaryDir pasta;
    BancoTeste banco;
    DialogosRoteirizados dialogos;
    TfrmPdvLumiraP janela{banco.conexao(), dialogos, nullptr,
                          IniComImpressoraEmArquivo(pasta.path())};
    int voltasAoLogin = 0;
};

TEST_F(GavetaNaJanela, OpenDropAndCloseWithAShortageReleasedBySupervisor) {
    // Esc at the opening: nothing sells until the drawer is opened.
    quandoAbrir("ABERTURA DE CAIXA", [](QWidget* w) { digita(w, {}, Qt::Key_Escape); });
    janela.Gaveta().AposLogin();
    QTest::keyClicks(janela.Edit1, "1");
    QTest::keyClick(janela.Edit1, Qt::Key_Return);
    EXPECT_EQ(dialogos.Mensagens().value(0),
              "O caixa está fechado: faça a abertura de caixa (o fundo de troco) para vender.");
    EXPECT_EQ(v("select count(*) from pedido"), "0");

    quandoAbrir("ABERTURA DE CAIXA", [](QWidget* w) {
        comecaEm(w, "edtFundo");
        digita(w, "150");
    });
    janela.Gaveta().AposLogin();
    EXPECT_EQ(v("select concat_ws('|', codcaixa, codusur, fundo) from caixaturno"), "3|7|150.00");

    // Ctrl+S: 100,00 to the safe; the slip twice, with the drawer opened.
    quandoAbrir("SANGRIA", [](QWidget* w) {
        comecaEm(w, "edtValor");
        digita(w, "100");
        digita(w, "COFRE");
    });
    comControl(Qt::Key_S);
    EXPECT_EQ(v("select concat_ws('|', tipo, valor, motivo) from caixamovimento"),
              "S|100.00|COFRE");
    const QByteArray papel = impresso();
    EXPECT_EQ(papel.count("SANGRIA"), 2) << papel.toStdString();
    EXPECT_TRUE(papel.contains("MOTIVO: COFRE"));
    EXPECT_TRUE(papel.contains("\x1b\x70")) << "the drawer opened";

    // A drop above the 50,00 the drawer should hold: refused as it is typed, the window kept
    // with the amount selected for another try; the cashier leaves.
    dialogos.Limpa();
    QString depoisDaRecusa;
    quandoAbrir("SANGRIA", [&](QWidget* w) {
        comecaEm(w, "edtValor");
        digita(w, "200");
        auto* valor = w->findChild<QLineEdit*>("edtValor");
        depoisDaRecusa = QString("%1|%2|%3")
                             .arg(w->isVisible())
                             .arg(w->focusWidget()->objectName())
                             .arg(valor->selectedText());
        digita(w, {}, Qt::Key_Escape);
    });
    comControl(Qt::Key_S);
    EXPECT_EQ(
        dialogos.Mensagens(),
        QStringList{"Sangria maior que o dinheiro do caixa: o caixa deve ter 50,00 em dinheiro."});
    EXPECT_EQ(depoisDaRecusa, "1|edtValor|200");
    EXPECT_EQ(v("select count(*) from caixamovimento"), "1");

    // Ctrl+F: 42,70 counted for 50,00; 7,30 short, above the limit of 5,00: the supervisor.
    QString grade;
    quandoAbrir("FECHAMENTO DE CAIXA", [&](QWidget* w) {
        comecaEm(w, "edtContadoD");
        digita(w, "42,70");  // DINHEIRO
        for (int i = 0; i < 3; ++i) {
            digita(w, {});  // the cards and cheques: none
        }
        digita(w, "40");  // FICA NO CAIXA: the comparison shows
        auto* g = w->findChild<QTableWidget*>("grdConferencia");
        ASSERT_GT(g->rowCount(), 0) << "the comparison was not shown";
        grade = g->item(0, 0)->text() + "|" + g->item(0, 1)->text() + "|" + g->item(0, 2)->text() +
                "|" + g->item(0, 3)->text();
        quandoAbrir("LIBERAÇÃO DE DIFERENÇA", [](QWidget* l) {
            comecaEm(l, "edtLogin");
            digita(l, "GERENTE", Qt::Key_Tab);
            digita(l, "GER1", Qt::Key_Tab);  // leaving the password tries it
        });
        digita(w, {}, Qt::Key_F9);
    });
    dialogos.RespondeSim();  // "Encerrar o caixa?"
    comControl(Qt::Key_F);
    EXPECT_EQ(grade, "DINHEIRO|50,00|42,70|-7,30");
    EXPECT_EQ(v("select concat_ws('|', esperado, contado, diferenca) from caixafechamento where "
                "tipo='D'"),
              "50.00|42.70|-7.30");
    EXPECT_EQ(v("select concat_ws('|', fica_no_caixa, codusur_autorizou, fechado_em is not null) "
                "from caixaturno"),
              "40.00|9|1");
    EXPECT_EQ(janela.lblMensagem->text(), "CAIXA FECHADO");
    EXPECT_EQ(voltasAoLogin, 1);
    const QByteArray relatorio = impresso();
    EXPECT_TRUE(relatorio.contains("FECHAMENTO DE CAIXA")) << relatorio.toStdString();
    EXPECT_TRUE(relatorio.contains("-7,30"));
    EXPECT_TRUE(relatorio.contains("DIFERENCA LIBERADA POR: GERENTE"));

    // From the reprint window: the last closing and the session's slips, again.
    janela.Gaveta().ReimprimeFechamento();
    janela.Gaveta().ReimprimeMovimentos();
    const QByteArray denovo = impresso();
    EXPECT_EQ(denovo.count("FECHAMENTO DE CAIXA"), 2);
    EXPECT_EQ(denovo.count("-7,30"), 2 * relatorio.count("-7,30"));
    EXPECT_EQ(denovo.count("SANGRIA"), 5) << "two slips and one again, and a line of each report";
}

// Once the expected amounts are on screen the count is fixed: the cashier who goes back and types
// the expected amount makes a recount beside the first, whose shortage still needs the
// supervisor; a cashier without the right is refused, the count kept, and the supervisor asked
// again; leaving the window and coming back finds the same count with its comparison.
TEST_F(GavetaNaJanela, TheBlindCountStaysBlindOnceTheExpectedAmountsAreSeen) {
    quandoAbrir("ABERTURA DE CAIXA", [](QWidget* w) {
        comecaEm(w, "edtFundo");
        digita(w, "150");
    });
    janela.Gaveta().AposLogin();
    ASSERT_EQ(v("select count(*) from caixaturno"), "1");

    // 137,60 counted for 150,00: the comparison shows 12,40 short; the cashier leaves.
    quandoAbrir("FECHAMENTO DE CAIXA", [](QWidget* w) {
        comecaEm(w, "edtContadoD");
        digita(w, "137,60");
        for (int i = 0; i < 3; ++i) {
            digita(w, {});
        }
        digita(w, "150");
        digita(w, {}, Qt::Key_Escape);
    });
    comControl(Qt::Key_F);
    EXPECT_EQ(v("select group_concat(concat_ws('|', contagem, esperado, contado)) from "
                "caixacontagem where tipo='D'"),
              "1|150.00|137.60");

    // Back: the same count and its comparison; Shift+Tab to the cash, 150 typed over it.
    QString reaberta;
    quandoAbrir("FECHAMENTO DE CAIXA", [&](QWidget* w) {
        auto* g = w->findChild<QTableWidget*>("grdConferencia");
        auto* dinheiro = w->findChild<QLineEdit*>("edtContadoD");
        reaberta = QString("%1|%2").arg(g->isVisible()).arg(dinheiro->text());
        comecaEm(w, "edtFicaNoCaixa");
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(w->focusWidget(), Qt::Key_Backtab);
        }
        w->focusWidget()->setProperty("text", QString());
        digita(w, "150", Qt::Key_Tab);
        comecaEm(w, "edtFicaNoCaixa");
        digita(w, "150");  // the comparison again: a second count
        // The cashier tries to release it alone, then the supervisor is called again.
        quandoAbrir("LIBERAÇÃO DE DIFERENÇA", [&](QWidget* l) {
            comecaEm(l, "edtLogin");
            digita(l, "CAIXA", Qt::Key_Tab);
            digita(l, "C1", Qt::Key_Tab);
            quandoAbrir("LIBERAÇÃO DE DIFERENÇA", [](QWidget* l2) {
                comecaEm(l2, "edtLogin");
                digita(l2, "GERENTE", Qt::Key_Tab);
                digita(l2, "GER1", Qt::Key_Tab);
            });
        });
        digita(w, {}, Qt::Key_F9);
    });
    dialogos.RespondeSim();  // "Encerrar o caixa?"
    dialogos.RespondeSim();  // the supervisor again
    comControl(Qt::Key_F);
    EXPECT_EQ(reaberta, "1|137,60");
    EXPECT_TRUE(
        dialogos.Mensagens().contains("Este usuário não tem permissão para liberação e preços."))
        << dialogos.Mensagens().join('|').toStdString();
    EXPECT_EQ(v("select group_concat(concat_ws('|', contagem, contado) order by contagem) from "
                "caixacontagem where tipo='D'"),
              "1|137.60,2|150.00")
        << "both counts recorded";
    EXPECT_EQ(v("select concat_ws('|', fechado_em is not null, codusur_autorizou) from "
                "caixaturno"),
              "1|9")
        << "the first count's shortage released by the supervisor";
}

// 20,00 short at the first count, the recount right: the supervisor's window says that the
// first count's -20,00 is what is released, beside the recount's 0,00, and so does the paper.
TEST_F(GavetaNaJanela, TheReleaseAfterARecountShowsTheFirstCountsDifference) {
    quandoAbrir("ABERTURA DE CAIXA", [](QWidget* w) {
        comecaEm(w, "edtFundo");
        digita(w, "150");
    });
    janela.Gaveta().AposLogin();
    auto conta = [](QWidget* w, const char* dinheiro) {
        comecaEm(w, "edtContadoD");
        w->focusWidget()->setProperty("text", QString());
        digita(w, dinheiro);
        for (int i = 0; i < 3; ++i) {
            digita(w, {});
        }
        w->focusWidget()->setProperty("text", QString());
        digita(w, "150");  // FICA NO CAIXA: the comparison shows
    };
    quandoAbrir("FECHAMENTO DE CAIXA", [&](QWidget* w) {
        conta(w, "130");
        digita(w, {}, Qt::Key_Escape);
    });
    comControl(Qt::Key_F);

    QString liberado, recontagem;
    quandoAbrir("FECHAMENTO DE CAIXA", [&](QWidget* w) {
        conta(w, "150");
        recontagem = w->findChild<QTableWidget*>("grdConferencia")->item(0, 3)->text();
        quandoAbrir("LIBERAÇÃO DE DIFERENÇA", [&](QWidget* l) {
            auto* rotulo = l->findChild<QLabel*>("lblLiberado");
            liberado = rotulo && rotulo->isVisible() ? rotulo->text() : QString();
            comecaEm(l, "edtLogin");
            digita(l, "GERENTE", Qt::Key_Tab);
            digita(l, "GER1", Qt::Key_Tab);
        });
        digita(w, {}, Qt::Key_F9);
    });
    dialogos.RespondeSim();  // "Encerrar o caixa?"
    comControl(Qt::Key_F);
    EXPECT_EQ(recontagem, "0,00");
    EXPECT_EQ(liberado, "DIFERENÇA DA PRIMEIRA CONTAGEM: -20,00\nRECONTAGEM: 0,00\nLIMITE: 5,00");
    ASSERT_EQ(v("select codusur_autorizou from caixaturno"), "9")
        << dialogos.Mensagens().join('|').toStdString();
    // Each line of the paper as the printer gets it: left alignment (1B 61 00), 48 columns.
    auto linha = [](const QByteArray& rotulo, const QByteArray& valor) {
        return QByteArray("\x1b\x61\x00", 3) + rotulo +
               QByteArray(48 - rotulo.size() - valor.size(), '.') + valor + "\n";
    };
    const QByteArray papel = impresso();
    const QByteArray totais = linha("TOTAL CONTADO", "150,00") + linha("DIFERENCA", "0,00") +
                              linha("DIFERENCA NA PRIMEIRA CONTAGEM", "-20,00") +
                              linha("FICA NO CAIXA", "150,00");
    EXPECT_TRUE(papel.contains(totais)) << papel.toStdString();
    EXPECT_TRUE(papel.contains(linha("DIFERENCA LIBERADA", "-20,00") +
                               QByteArray("\x1b\x61\x00", 3) + "DIFERENCA LIBERADA POR: GERENTE\n"))
        << papel.toStdString();
}

// A closing whose COMMIT was done and whose reply was cut: the cashier is told to press Ctrl+F
// with the server answering. Until then the drawer is closed in the books: nothing is sold into
// no session; Ctrl+F finds the closing done under its key and ends it.
TEST_F(GavetaNaJanela, AClosingInDoubtSellsNothingUntilItIsLookedUp) {
    GavetaDaJanela& g = janela.Gaveta();
    g.MostraAbertura = [] { return std::optional<Dinheiro>(Dinheiro::DeTexto("150")); };
    g.AposLogin();
    ASSERT_EQ(v("select count(*) from caixaturno where fechado_em is null"), "1");
    g.MostraFechamento = [&](const auto& confere, const auto&) {
        GavetaDaJanela::Contagem c{confere({{"D", Dinheiro::DeTexto("150")}}), Dinheiro()};
        banco.CortaRespostaDoProximoCommit();
        return std::optional(c);
    };
    comControl(Qt::Key_F);
    ASSERT_TRUE(dialogos.Mensagens().join('|').contains("não se sabe se o fechamento"))
        << dialogos.Mensagens().join('|').toStdString();
    ASSERT_EQ(v("select count(*) from caixaturno where fechado_em is not null"), "1");
    EXPECT_TRUE(g.MotivoFechado().has_value());
    QTest::keyClicks(janela.Edit1, "1");
    QTest::keyClick(janela.Edit1, Qt::Key_Return);
    EXPECT_EQ(v("select count(*) from pedidoitens"), "0") << "sold into no session";
    EXPECT_EQ(voltasAoLogin, 0);
    comControl(Qt::Key_F);  // the server answers: the closing is found done, and ends
    EXPECT_EQ(voltasAoLogin, 1);
    EXPECT_EQ(janela.lblMensagem->text(), "CAIXA FECHADO");
    EXPECT_EQ(v("select count(*) from caixafechamento where tipo = 'D'"), "1");
}

// Two machines given the same register number (the operator's record, or a settings file copied
// with its [Caixa] Numero): the session the first one opened is its own. The second is told at
// its login, asked no float, and sells nothing into a drawer that is not in front of it; the
// first goes on. The machine's number is the one the login takes and the screen shows.
TEST_F(GavetaNaJanela, ASecondMachineOnTheSameRegisterNumberIsToldAndSellsNothing) {
    banco.ExecutaScript(
        "insert into cadperfil (codperfil, descricao) values (1, 'CAIXA');\n"
        "update cadusuario set perfil = 1, codcaixa = '001';\n");
    auto entra = [](Caixa& caixa, const char* maquina) {
        caixa.Maquina = QString::fromLatin1(maquina);
        caixa.NumeroDaMaquina = QStringLiteral("3");
        LoginOperador login(caixa, QString());
        return login.Tentar("CAIXA", "c1");
    };
    ASSERT_EQ(entra(janela.caixa(), "MAQUINA-A"), LoginOperador::Resultado::Aceito);
    EXPECT_EQ(janela.caixa().Sessao.CodCaixa, "3");
    janela.Espelha();
    EXPECT_EQ(janela.lblCaixa->text(), "CAIXA: 003");
    quandoAbrir("ABERTURA DE CAIXA", [](QWidget* w) {
        comecaEm(w, "edtFundo");
        digita(w, "150");
    });
    janela.Gaveta().AposLogin();
    ASSERT_EQ(v("select concat_ws('|', codcaixa, fundo, maquina) from caixaturno"),
              "3|150.00|MAQUINA-A");

    QTemporaryDir outraPasta;
    TfrmPdvLumiraP outra{banco.conexao(), dialogos, nullptr,
                         IniComImpressoraEmArquivo(outraPasta.path())};
    outra.LerINI();
    ASSERT_EQ(entra(outra.caixa(), "MAQUINA-B"), LoginOperador::Resultado::Aceito);
    int aberturas = 0;
    outra.Gaveta().MostraAbertura = [&aberturas] {
        ++aberturas;
        return std::optional<Dinheiro>(Dinheiro::DeTexto("80"));
    };
    dialogos.Limpa();
    dialogos.RespondeNao();  // "Esta máquina ficou no lugar daquela...?": the other one sells
    outra.Gaveta().AposLogin();
    ASSERT_EQ(dialogos.Mensagens().size(), 1);
    EXPECT_TRUE(dialogos.Mensagens()[0].startsWith("O caixa 3 está aberto em outra máquina"))
        << dialogos.Mensagens()[0].toStdString();
    EXPECT_EQ(aberturas, 0) << "no float asked for a drawer that is not this machine's";
    outra.show();
    QTest::keyClicks(outra.Edit1, "1");
    QTest::keyClick(outra.Edit1, Qt::Key_Return);
    EXPECT_EQ(v("select count(*) from pedido"), "0") << "nothing sold into the other's drawer";
    EXPECT_EQ(dialogos.Mensagens().size(), 2);
    EXPECT_EQ(dialogos.Mensagens().value(1), dialogos.Mensagens()[0]);
    outra.hide();

    // The first machine, logged in again, goes on with its own session.
    dialogos.Limpa();
    janela.Gaveta().AposLogin();
    EXPECT_FALSE(janela.Gaveta().MotivoFechado().has_value());
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
    EXPECT_EQ(v("select count(*) from caixaturno"), "1");
}

// The other machine on the same register number opens its drawer while this one's cashier is
// still typing her float: the opening here meets the session already open, and that session is
// the other machine's. This machine must not take it up and sell into a drawer that is not in
// front of it (two machines, one session for two drawers).
TEST_F(GavetaNaJanela, AnOpeningThatMeetsAnotherMachinesSessionDoesNotSellIntoIt) {
    janela.caixa().Maquina = QStringLiteral("MAQUINA-B");
    janela.Gaveta().MostraAbertura = [this] {
        // Meanwhile, at MAQUINA-A with the same number 3, its cashier opens the drawer.
        TurnoCaixa(banco.conexao(), 1, 3, QStringLiteral("MAQUINA-A"))
            .Abre(9, Dinheiro::DeTexto("150"), QDateTime::currentDateTime());
        return std::optional<Dinheiro>(Dinheiro::DeTexto("80"));
    };
    janela.Gaveta().AposLogin();
    ASSERT_EQ(v("select concat_ws('|', codcaixa, fundo, maquina) from caixaturno"),
              "3|150.00|MAQUINA-A");
    QTest::keyClicks(janela.Edit1, "1");
    QTest::keyClick(janela.Edit1, Qt::Key_Return);
    EXPECT_EQ(v("select count(*) from pedido"), "0")
        << "MAQUINA-B sold into MAQUINA-A's drawer session; messages: "
        << dialogos.Mensagens().join('|').toStdString();
}

// The operator at the till never releases her own closing difference, even one who may release
// others': the release window says so and waits for someone else, who releases it.
TEST_F(GavetaNaJanela, TheCashierAtTheTillNeverReleasesHerOwnDifference) {
    banco.ExecutaScript(
        "insert into cadusuario (codusur, login, senha, status, LiberaPreco) values (11, "
        "'SUPER', 's1', 'S', 'S');\n");
    janela.caixa().Sessao = {"GERENTE", "9", "3", "1"};
    quandoAbrir("ABERTURA DE CAIXA", [](QWidget* w) {
        comecaEm(w, "edtFundo");
        digita(w, "150");
    });
    janela.Gaveta().AposLogin();
    ASSERT_EQ(v("select count(*) from caixaturno"), "1");

    QString depoisDaPropria;
    quandoAbrir("FECHAMENTO DE CAIXA", [&](QWidget* w) {
        comecaEm(w, "edtContadoD");
        digita(w, "130");  // 20,00 short, above the limit of 5,00
        for (int i = 0; i < 3; ++i) {
            digita(w, {});
        }
        digita(w, "150");
        quandoAbrir("LIBERAÇÃO DE DIFERENÇA", [&](QWidget* l) {
            comecaEm(l, "edtLogin");
            digita(l, "GERENTE", Qt::Key_Tab);
            digita(l, "GER1", Qt::Key_Tab);  // her own login and password
            QTest::qWait(50);
            depoisDaPropria = QString("%1|%2|%3")
                                  .arg(l->isVisible())
                                  .arg(l->focusWidget() ? l->focusWidget()->objectName() : "")
                                  .arg(l->findChild<QLineEdit*>("edtLogin")->text());
            digita(l, "SUPER", Qt::Key_Tab);
            digita(l, "S1", Qt::Key_Tab);
        });
        digita(w, {}, Qt::Key_F9);
    });
    dialogos.RespondeSim();  // "Encerrar o caixa?"
    comControl(Qt::Key_F);
    EXPECT_EQ(depoisDaPropria, "1|edtLogin|");
    EXPECT_TRUE(dialogos.Mensagens().contains(LiberacaoPreco::kOutroOperador))
        << dialogos.Mensagens().join('|').toStdString();
    EXPECT_EQ(v("select concat_ws('|', fechado_em is not null, codusur_autorizou) from "
                "caixaturno"),
              "1|11");
}

// A drawer left open by an operator who may release (the manager took the till in the morning),
// closed at the next login by someone else: the difference of that drawer is hers, and she does
// not release it herself. Only another operator with the right does.
TEST_F(GavetaNaJanela, TheDrawersOwnOperatorNeverReleasesItsClosingAtAnothersLogin) {
    banco.ExecutaScript(
        "insert into cadusuario (codusur, login, senha, status, LiberaPreco) values (11, "
        "'SUPER', 's1', 'S', 'S');\n");
    TurnoCaixa(banco.conexao(), 1, 3, janela.caixa().Maquina)
        .Abre(9, Dinheiro::DeTexto("150"), QDateTime::currentDateTime());  // GERENTE's drawer
    ASSERT_EQ(janela.caixa().Sessao.CodUsuario, "7");  // CAIXA logs in at the till

    QString depoisDaPropria;
    quandoAbrir("FECHAMENTO DE CAIXA", [&](QWidget* w) {
        comecaEm(w, "edtContadoD");
        digita(w, "130");  // 20,00 short in GERENTE's drawer
        for (int i = 0; i < 3; ++i) {
            digita(w, {});
        }
        digita(w, "150");
        quandoAbrir("LIBERAÇÃO DE DIFERENÇA", [&](QWidget* l) {
            comecaEm(l, "edtLogin");
            digita(l, "GERENTE", Qt::Key_Tab);
            digita(l, "GER1", Qt::Key_Tab);  // the drawer's own operator
            QTest::qWait(50);
            depoisDaPropria = QString("%1").arg(l->isVisible());
            if (l->isVisible()) {
                digita(l, "SUPER", Qt::Key_Tab);
                digita(l, "S1", Qt::Key_Tab);
            }
        });
        digita(w, {}, Qt::Key_F9);
    });
    dialogos.RespondeSim();  // "O caixa está aberto por GERENTE ... Fechar esse caixa agora?"
    dialogos.RespondeSim();  // "Encerrar o caixa?"
    janela.Gaveta().AposLogin();
    EXPECT_EQ(depoisDaPropria, "1") << "GERENTE released the closing of her own drawer";
    EXPECT_EQ(v("select concat_ws('|', fechado_em is not null, codusur, codusur_autorizou) from "
                "caixaturno"),
              "1|9|11")
        << dialogos.Mensagens().join('|').toStdString();
}

// The machine of register 3 is lost with its drawer open (a dead disk), and a new machine takes
// its place from the copy of section 7 (the same [Caixa] Numero). The lost machine will never
// close that session: its replacement must be able to, with a supervisor, and then sell; it is
// not left pointing the cashier at "a outra máquina" that no longer exists.
TEST_F(GavetaNaJanela, TheReplacementOfALostMachineCanCloseTheDrawerItLeftOpen) {
    TurnoCaixa(banco.conexao(), 1, 3, QStringLiteral("MAQUINA-PERDIDA"))
        .Abre(7, Dinheiro::DeTexto("150"), QDateTime::currentDateTime());
    janela.caixa().Maquina = QStringLiteral("MAQUINA-NOVA");
    quandoAbrir("FECHAMENTO DE CAIXA", [&](QWidget* w) {
        comecaEm(w, "edtContadoD");
        digita(w, "150");
        for (int i = 0; i < 3; ++i) {
            digita(w, {});
        }
        digita(w, "150");
        quandoAbrir("LIBERAÇÃO DE DIFERENÇA", [&](QWidget* l) {
            comecaEm(l, "edtLogin");
            digita(l, "GERENTE", Qt::Key_Tab);
            digita(l, "GER1", Qt::Key_Tab);
        });
        digita(w, {}, Qt::Key_F9);
    });
    for (int i = 0; i < 4; ++i) {
        dialogos.RespondeSim();  // close the lost machine's drawer; "Encerrar o caixa?"
    }
    janela.Gaveta().AposLogin();
    const bool fechada = v("select count(*) from caixaturno where maquina = 'MAQUINA-PERDIDA' "
                           "and fechado_em is null") == "0";
    const std::optional<QString> motivo = janela.Gaveta().MotivoFechado();
    EXPECT_TRUE(fechada || !motivo.has_value())
        << "the lost machine's session is still open, this register sells nothing ("
        << motivo.value_or(QString()).toStdString() << ") and nothing here can close it";
}

}  // namespace

namespace {

// This machine's session was closed by the machine that took its place (told it was lost) and
// that one opened its own on the same number: this machine, still running, moves no money into
// the other's session and closes nothing of it; it is told, and sells nothing.
TEST_F(GavetaNaJanela, AMachineWhoseSessionWasTakenOverMovesNothingIntoTheNewOne) {
    janela.caixa().Maquina = QStringLiteral("MAQUINA-A");
    quandoAbrir("ABERTURA DE CAIXA", [](QWidget* w) {
        comecaEm(w, "edtFundo");
        digita(w, "150");
    });
    janela.Gaveta().AposLogin();
    ASSERT_EQ(v("select count(*) from caixaturno where fechado_em is null"), "1");
    banco.ExecutaScript("update caixaturno set fechado_em = now();\n");
    TurnoCaixa(banco.conexao(), 1, 3, QStringLiteral("MAQUINA-B"))
        .Abre(9, Dinheiro::DeTexto("80"), QDateTime::currentDateTime());

    QStringList abertas;  // the drawer's windows this machine opened
    janela.Gaveta().MostraMovimento = [&](bool, const GavetaDaJanela::ConfereValor&) {
        abertas << "SANGRIA";
        return std::optional<std::pair<Dinheiro, QString>>();
    };
    janela.Gaveta().MostraFechamento = [&](const auto&, const auto&) {
        abertas << "FECHAMENTO";
        return std::optional<GavetaDaJanela::Contagem>();
    };
    comControl(Qt::Key_S);
    dialogos.RespondeNao();  // Ctrl+F: "Esta máquina ficou no lugar daquela...?" no
    comControl(Qt::Key_F);
    EXPECT_TRUE(abertas.isEmpty())
        << "opened on MAQUINA-B's session: " << abertas.join(' ').toStdString();
    EXPECT_EQ(v("select count(*) from caixamovimento"), "0");
    EXPECT_EQ(v("select concat_ws('|', maquina, fechado_em is null) from caixaturno where "
                "fechado_em is null"),
              "MAQUINA-B|1");
    ASSERT_TRUE(janela.Gaveta().MotivoFechado().has_value());
    EXPECT_TRUE(
        janela.Gaveta().MotivoFechado()->startsWith("O caixa 3 está aberto em outra máquina"))
        << janela.Gaveta().MotivoFechado()->toStdString();
}

}  // namespace
