// pdv-lumira-banco's run against the test server, on a database and an account of its own: what
// it makes of the register's accounts and of the workstation's settings.
#include "instalacao/preparo_banco.h"
#include "instalacao/erro_instalacao.h"
#include "locais/diario_local.h"
#include "registro/credenciais_banco.h"
#include "roda_preparo.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "support/autoridade_teste.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class PreparoBancoTest : public testing::Test {
protected:
    void SetUp() override {
        const ServidorTeste& servidor = ServidorTeste::Atual();
        qputenv("PDV_ADMIN_SENHA", servidor.senhaRoot.toUtf8());
        QFile conf(pasta.filePath("pdv-lumira.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[Banco]\nUsuario=root\n");
        conf.close();
        raiz.Configura(root, QString());
        root.Connect();
        limpa();
    }
    void TearDown() override {
        limpa();
        qunsetenv("PDV_ADMIN_SENHA");
    }
    void limpa() {
        root.ExecutaTexto("drop database if exists " + banco);
        for (const char* host : {"127.0.0.1", "10.0.0.%", "%", "localhost"}) {
            for (const QString& nome : {conta, outraConta}) {
                root.ExecutaTexto(QStringLiteral("drop user if exists '%1'@'%2'").arg(nome, host));
            }
        }
    }
    // A run with `opcoes` added to the test server's; the first operator's password typed twice.
    void roda(QStringList opcoes, const QString& operador = QStringLiteral("GERENTE")) {
        opcoes << "--servidor"
               << "127.0.0.1"
               << "--banco" << banco << "--loja"
               << "Loja de teste"
               << "--operador" << operador;
        if (!opcoes.contains("--conta")) {
            opcoes << "--conta" << conta;
        }
        if (!opcoes.contains("--porta")) {
            opcoes << "--porta" << QString::number(ServidorTeste::Atual().porta);
        }
        RodaPreparo(opcoes, pasta.path(), ultimaSaida);
    }
    QString v(const QString& sql) {
        Query q(root);
        q.SQL = QStringList{sql};
        q.Open();
        return q.Fields(0).AsString();
    }
    // Every account of the register's with its password as the server keeps it.
    QString senhasNoServidor() {
        return v(
            "select group_concat(host, ' ', authentication_string, ' ', ssl_type order by "
            "host) from mysql.user where user = '" +
            conta + "'");
    }
    CredenciaisBanco conf() {
        return CredenciaisBanco::Ler(pasta.filePath("pdv-lumira.conf"), QProcessEnvironment());
    }
    // The register's login from this machine with the password of its settings.
    void entraComoOCaixa() {
        Conexao caixa;
        raiz.Configura(caixa, banco);
        caixa.Server = QStringLiteral("127.0.0.1");
        caixa.Socket.clear();
        caixa.Username = conta;
        caixa.Password = conf().SenhaA;
        caixa.Connect();
    }

    const ServidorTeste& raiz = ServidorTeste::Atual();
    const QString banco = QStringLiteral("t_preparo_%1").arg(QCoreApplication::applicationPid());
    const QString conta = QStringLiteral("t_caixa_%1").arg(QCoreApplication::applicationPid());
    // An account that is not the register's.
    const QString outraConta = QStringLiteral("t_outra_%1").arg(QCoreApplication::applicationPid());
    QTemporaryDir pasta;
    Conexao root;
    QString ultimaSaida;
};

// A new shop: the settings take the account, its password and the shop's key, the register logs
// in with them, the operator's password opens with the key; a second run changes nothing.
// The register's password, made or replaced, is in no statement the server receives (before
// --tls the link is in clear): the tool sends the form the server keeps. The server's own log of
// what it was sent says so.
TEST_F(PreparoBancoTest, TheRegistersPasswordIsInNoStatement) {
    root.ExecutaTexto("set global log_output = 'TABLE'");
    root.ExecutaTexto("set global general_log = 1");
    roda({"--origem", "127.0.0.1"});
    const QString primeira = conf().SenhaA;
    roda({"--origem", "127.0.0.1", "--nova-senha"});
    root.ExecutaTexto("set global general_log = 0");
    const QString segunda = conf().SenhaA;
    ASSERT_NE(primeira, segunda);
    for (const QString& senha : {primeira, segunda}) {
        ASSERT_TRUE(QRegularExpression("^[A-Za-z0-9]{20}$").match(senha).hasMatch());
        EXPECT_EQ(v("select count(*) from mysql.general_log where convert(argument using utf8mb4) "
                    "like '%" +
                    senha + "%'"),
                  "0");
    }
    EXPECT_NO_THROW(entraComoOCaixa());
}

TEST_F(PreparoBancoTest, ANewShopIsReadyAndASecondRunKeepsIt) {
    roda({"--origem", "127.0.0.1"});
    const CredenciaisBanco c = conf();
    EXPECT_EQ(c.Usuario, conta);
    EXPECT_EQ(c.SenhaA.size(), 20);
    ASSERT_EQ(c.ChaveAES.size(), 4);
    EXPECT_NO_THROW(entraComoOCaixa());
    EXPECT_EQ(v(QStringLiteral("select cast(aes_decrypt(senha, '%1') as char) from %2.cadusuario "
                               "where login = 'GERENTE'")
                    .arg(c.ChaveAES, banco))
                  .toStdString(),
              "abc1234");
    EXPECT_EQ(v("select nomefilial from " + banco + ".cadparametos").toStdString(),
              "LOJA DE TESTE");
    EXPECT_TRUE(ultimaSaida.contains("Entrada do caixa desta máquina conferida"))
        << ultimaSaida.toStdString();
    // The server's own sys.txt names it as 127.0.0.1: no other register is told to take it.
    EXPECT_TRUE(
        ultimaSaida.contains("pdv-lumira-banco --acesso-do-servidor <a cópia>, que mantém o "
                             "número e os aparelhos daquele caixa; banco.txt como aqui, mas não o "
                             "sys.txt daqui (127.0.0.1): o de cada caixa tem o endereço deste "
                             "servidor."))
        << ultimaSaida.toStdString();

    roda({"--origem", "127.0.0.1"});
    EXPECT_TRUE(ultimaSaida.contains("já estava certo; não foi alterado"))
        << ultimaSaida.toStdString();
    EXPECT_EQ(conf().SenhaA, c.SenhaA);
    EXPECT_EQ(v("select count(*) from " + banco + ".cadusuario").toStdString(), "1");
}

// The shop's first operator is its manager, who releases; one added later is a cashier unless
// the technician asks for one who releases.
TEST_F(PreparoBancoTest, TheFirstOperatorReleasesAndAFurtherOneIsACashierUnlessAsked) {
    roda({"--origem", "127.0.0.1"});
    roda({"--origem", "127.0.0.1"}, "MARIA");
    EXPECT_TRUE(ultimaSaida.contains("Operador MARIA: criado como caixa"))
        << ultimaSaida.toStdString();
    roda({"--origem", "127.0.0.1", "--operador-libera"}, "JOSE");
    EXPECT_EQ(v("select group_concat(concat(login, '=', LiberaPreco) order by codusur) from " +
                banco + ".cadusuario")
                  .toStdString(),
              "GERENTE=S,MARIA=N,JOSE=S");
}

// --caixa N: this machine's register number in its settings, the other lines kept; a number
// outside 1 to 999 is refused before anything changes.
TEST_F(PreparoBancoTest, TheMachinesRegisterNumberGoesToItsSettings) {
    EXPECT_THROW(roda({"--origem", "127.0.0.1", "--caixa", "0"}), ErroInstalacao);
    EXPECT_EQ(
        v("select count(*) from information_schema.schemata where schema_name = '" + banco + "'")
            .toStdString(),
        "0");
    roda({"--origem", "127.0.0.1", "--caixa", "004"});
    EXPECT_EQ(conf().NumeroCaixa, "4");
    EXPECT_EQ(conf().Usuario, conta);
    EXPECT_TRUE(ultimaSaida.contains("Número do caixa desta máquina: 4"))
        << ultimaSaida.toStdString();
    roda({"--origem", "127.0.0.1"});
    EXPECT_EQ(conf().NumeroCaixa, "4") << "kept by a run that does not give one";
}

// One password in the settings: a new one reaches every account of the register's a connection
// could match, and a new account is as strict as the one beside it that requires TLS.
TEST_F(PreparoBancoTest, EveryAccountOfTheRegisterTakesTheNewPasswordAndNoneIsLessStrict) {
    roda({"--origem", "127.0.0.1"});
    root.ExecutaTexto(
        QStringLiteral("create user '%1'@'10.0.0.%' identified by 'velha' require ssl").arg(conta));
    roda({"--origem", "127.0.0.1", "--nova-senha"});
    EXPECT_EQ(v("select count(distinct authentication_string) from mysql.user where user = '" +
                conta + "'")
                  .toStdString(),
              "1");
    EXPECT_NO_THROW(entraComoOCaixa());

    // A new account for any origin beside one that requires TLS ('localhost' too) requires it;
    // this machine's register, which the server gives the 127.0.0.1 account, still logs in.
    roda({"--origem", "%"});
    EXPECT_EQ(v("select ssl_type from mysql.user where user = '" + conta + "' and host = '%'")
                  .toStdString(),
              "ANY");
    EXPECT_NO_THROW(entraComoOCaixa());
}

// A register that could not log in for another reason than its password (an account that
// requires TLS, reached without it) is said by its cause, and no password changes.
TEST_F(PreparoBancoTest, ALoginRefusedForTlsIsSaidAsSuchAndNoPasswordChanges) {
    roda({"--origem", "127.0.0.1"});
    root.ExecutaTexto(QStringLiteral("alter user '%1'@'127.0.0.1' require ssl").arg(conta));
    const QString senha = conf().SenhaA;
    const QString noServidor = senhasNoServidor();
    try {
        roda({"--origem", "127.0.0.1"});
        ADD_FAILURE() << "the run ended well: " << ultimaSaida.toStdString();
    } catch (const ErroInstalacao& e) {
        EXPECT_TRUE(
            e.Mensagem().contains("as contas do caixa só entram com TLS, e o caixa desta "
                                  "máquina entraria sem TLS"))
            << e.Mensagem().toStdString();
        EXPECT_TRUE(e.Mensagem().endsWith("Nenhuma senha foi trocada."))
            << e.Mensagem().toStdString();
    }
    EXPECT_EQ(conf().SenhaA, senha);
    EXPECT_EQ(senhasNoServidor(), noServidor);

    // Another password is a wrong password, TLS or not.
    QFile arquivo(pasta.filePath("pdv-lumira.conf"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
    const QByteArray texto = arquivo.readAll().replace("SenhaA=" + senha.toUtf8(), "SenhaA=outra");
    arquivo.resize(0);
    arquivo.write(texto);
    arquivo.close();
    ASSERT_EQ(conf().SenhaA.toStdString(), "outra");
    try {
        roda({"--origem", "127.0.0.1"});
        ADD_FAILURE() << "the run ended well: " << ultimaSaida.toStdString();
    } catch (const ErroInstalacao& e) {
        EXPECT_TRUE(e.Mensagem().contains("não é a da conta do caixa no servidor"))
            << e.Mensagem().toStdString();
    }
    EXPECT_EQ(senhasNoServidor(), noServidor);
}

// A second machine: its account (a new origin) takes the password the shop already has, which
// the server's settings copied over hold; the accounts of the registers already running keep
// theirs. Here the shop's register is on 10.0.0.%, and this machine is the new one.
TEST_F(PreparoBancoTest, ASecondMachineTakesTheShopsPasswordAndLocksNoRegisterOut) {
    roda({"--origem", "127.0.0.1"});
    root.ExecutaTexto(QStringLiteral("rename user '%1'@'127.0.0.1' to '%1'@'10.0.0.%'").arg(conta));
    const QString senha = conf().SenhaA;
    const QString doServidor = v("select authentication_string from mysql.user where user = '" +
                                 conta + "' and host = '10.0.0.%'");

    roda({"--origem", "127.0.0.1"});
    EXPECT_EQ(conf().SenhaA, senha);
    EXPECT_EQ(v("select group_concat(distinct authentication_string) from mysql.user where "
                "user = '" +
                conta + "'"),
              doServidor)
        << "the registers already running were locked out";
    EXPECT_TRUE(ultimaSaida.contains("criada com a senha que a loja já usa"))
        << ultimaSaida.toStdString();
    EXPECT_NO_THROW(entraComoOCaixa());
}

// A second machine whose settings are not the server's is refused before any password changes,
// with the way on (copy the server's file); resetting the operators is never offered. Asked for
// with --nova-senha, the new password is said with the registers that need the new file.
TEST_F(PreparoBancoTest, ASecondMachineWithoutTheServersFileIsRefusedAndTold) {
    roda({"--origem", "127.0.0.1"});
    root.ExecutaTexto(QStringLiteral("rename user '%1'@'127.0.0.1' to '%1'@'10.0.0.%'").arg(conta));
    const CredenciaisBanco doServidor = conf();
    const QString noServidor = senhasNoServidor();
    struct Caso {
        const char* nome;
        QString arquivo;
        const char* diz;
    };
    const Caso casos[] = {
        {"the package's file", "[Banco]\nUsuario=root\n",
         "Copie para esta máquina o pdv-lumira.conf do servidor de dados"},
        {"the key without the password", "[Banco]\nChaveAES=" + doServidor.ChaveAES + "\n",
         "não tem a senha dela (SenhaA)"},
        {"another password", "[Banco]\nSenhaA=outra\nChaveAES=" + doServidor.ChaveAES + "\n",
         "não é a da conta do caixa no servidor"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QFile arquivo(pasta.filePath("pdv-lumira.conf"));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(caso.arquivo.toUtf8());
        arquivo.close();
        try {
            roda({"--origem", "127.0.0.1"});
            ADD_FAILURE() << "the run ended well: " << ultimaSaida.toStdString();
        } catch (const ErroInstalacao& e) {
            EXPECT_TRUE(e.Mensagem().contains(QString::fromUtf8(caso.diz)))
                << e.Mensagem().toStdString();
            EXPECT_TRUE(e.Mensagem().contains("Copie para "));
            EXPECT_FALSE(e.Mensagem().contains("--nova-chave")) << e.Mensagem().toStdString();
        }
        EXPECT_EQ(senhasNoServidor(), noServidor);
    }

    roda({"--origem", "127.0.0.1", "--nova-senha"});
    EXPECT_TRUE(ultimaSaida.contains(
        "Senha nova da conta do caixa em '" + conta +
        "'@'10.0.0.%': todo caixa que entra por elas (o do servidor também) fica sem o banco"))
        << ultimaSaida.toStdString();
    EXPECT_NO_THROW(entraComoOCaixa());
}

// A run that cannot be done whole changes nothing: --tls refused on a machine without the
// server's settings folder, or a name for the certificate that is no name, leaves every account's
// password and the settings as they were.
TEST_F(PreparoBancoTest, ARefusedTlsRunChangesNoPassword) {
    roda({"--origem", "127.0.0.1"});
    const QString senha = conf().SenhaA;
    const QString noServidor =
        v("select group_concat(authentication_string) from mysql.user "
          "where user = '" +
          conta + "'");
    QTemporaryDir confMariadb;
    const std::pair<QString, QStringList> casos[] = {
        {pasta.filePath("nao-existe"), {}},
        {confMariadb.path(), {"--tls-nomes", "::2\nbasicConstraints=CA:TRUE"}},
    };
    for (const auto& [pastaMariadb, extras] : casos) {
        SCOPED_TRACE(extras.join(' ').toStdString());
        qputenv("PDV_MARIADB_CONF_DIR", pastaMariadb.toUtf8());
        EXPECT_THROW(roda(QStringList{"--origem", "127.0.0.1", "--nova-senha", "--tls"} + extras),
                     ErroInstalacao);
        EXPECT_EQ(conf().SenhaA, senha);
        EXPECT_EQ(v("select group_concat(authentication_string) from mysql.user where user = '" +
                    conta + "'"),
                  noServidor);
    }
    qunsetenv("PDV_MARIADB_CONF_DIR");
}

// With CA= in the settings the register insists on TLS with the shop's authority, and so does
// every connection of the run: a server the authority does not vouch for is refused before
// anything is sent, in words that name TLS, and no password changes.
TEST_F(PreparoBancoTest, EveryConnectionOfTheRunChecksTheServerAsTheRegisterDoes) {
    roda({"--origem", "127.0.0.1"});
    const QString senha = conf().SenhaA;
    QTemporaryDir outra;
    ASSERT_TRUE(CriaAutoridadeEServidor(outra.path(), QStringLiteral("127.0.0.1")));
    QFile arquivo(pasta.filePath("pdv-lumira.conf"));
    ASSERT_TRUE(arquivo.open(QIODevice::Append));
    arquivo.write(("CA=" + outra.filePath("ca.pem") + "\n").toUtf8());
    arquivo.close();
    try {
        roda({"--origem", "127.0.0.1", "--nova-senha"});
        ADD_FAILURE() << "the run went on: " << ultimaSaida.toStdString();
    } catch (const ErroInstalacao& e) {
        EXPECT_TRUE(
            e.Mensagem().startsWith("a ligação segura (TLS) com o servidor de dados "
                                    "127.0.0.1 foi recusada"))
            << e.Mensagem().toStdString();
    }
    EXPECT_EQ(conf().SenhaA, senha);
}

// Only the register's own account: the administrator's (root, the account the run logs in as)
// and one with rights beyond the register's are never taken, and an existing account made for
// something else only when asked; a refusal changes no password and writes no settings.
TEST_F(PreparoBancoTest, TheRegistersAccountIsNeverAnotherAccount) {
    const struct {
        const char* nome;
        QString conta;
        QString cria;  // the account as found on the server
        bool tomavel;  // taken with --tomar-conta-existente
    } casos[] = {
        {"root", "root", {}, false},
        {"ROOT", "ROOT", {}, false},
        {"all privileges", outraConta,
         "create user '%1'@'%' identified by 'velha'; grant all on *.* to '%1'@'%'", false},
        {"all on the shop", outraConta,
         "create user '%1'@'%' identified by 'velha'; grant all on " + banco + ".* to '%1'@'%'",
         false},
        {"grant option", outraConta,
         "create user '%1'@'%' identified by 'velha'; grant select on " + banco +
             ".* to '%1'@'%' with grant option",
         false},
        {"another database", outraConta,
         "create user '%1'@'%' identified by 'velha'; grant select on mysql.* to '%1'@'%'", false},
        {"no rights", outraConta, "create user '%1'@'%' identified by 'velha'", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        limpa();
        for (const QString& comando : caso.cria.arg(outraConta).split(';', Qt::SkipEmptyParts)) {
            root.ExecutaTexto(comando);
        }
        const QString senhas =
            QStringLiteral(
                "select group_concat(authentication_string order by host) from mysql.user where "
                "user = '%1'")
                .arg(caso.conta);
        const QString antes = v(senhas);
        for (const bool tomar : {false, true}) {
            QStringList opcoes{"--origem", "127.0.0.1", "--conta", caso.conta};
            if (tomar) {
                // Taken, its password is replaced: asked for as any new password is.
                opcoes << "--tomar-conta-existente"
                       << "--nova-senha";
            }
            if (tomar && caso.tomavel) {
                EXPECT_NO_THROW(roda(opcoes));
                EXPECT_EQ(conf().Usuario, caso.conta);
                continue;
            }
            try {
                roda(opcoes);
                ADD_FAILURE() << "taken: " << ultimaSaida.toStdString();
            } catch (const ErroInstalacao& e) {
                EXPECT_TRUE(e.Mensagem().contains("Nada foi alterado"))
                    << e.Mensagem().toStdString();
                EXPECT_EQ(e.Mensagem().contains("--tomar-conta-existente"), caso.tomavel)
                    << e.Mensagem().toStdString();
            }
            EXPECT_EQ(v(senhas), antes);
            EXPECT_EQ(conf().Usuario, "root") << "the settings were written";
            EXPECT_TRUE(conf().SenhaA.isEmpty());
        }
    }
}

// A server that does not answer is the technician's to check, in the technician's words: the
// register's words to the cashier (her sale is kept) are not the tool's.
TEST_F(PreparoBancoTest, AServerThatDoesNotAnswerIsSaidInTheTechniciansWords) {
    try {
        roda({"--origem", "127.0.0.1", "--porta", "1"});
        ADD_FAILURE() << "the run went on: " << ultimaSaida.toStdString();
    } catch (const ErroInstalacao& e) {
        EXPECT_TRUE(e.Mensagem().contains("o servidor de dados 127.0.0.1 não responde"))
            << e.Mensagem().toStdString();
        EXPECT_FALSE(e.Mensagem().contains("venda")) << e.Mensagem().toStdString();
    }
}

// A number the tool gave to another machine (one since lost, or still selling) given here with
// --caixa: it is this machine's from now on, and the technician is told of the other.
TEST_F(PreparoBancoTest, ANumberAnotherMachineHadIsSaidWhenGivenHere) {
    roda({"--origem", "127.0.0.1"});
    root.ExecutaTexto("insert into " + banco +
                      ".caixamaquina (codcaixa, maquina, dado_em) values (5, 'MAQUINA-PERDIDA', "
                      "now())");
    roda({"--origem", "127.0.0.1", "--caixa", "5"});
    EXPECT_TRUE(ultimaSaida.contains("O caixa 5 tinha sido dado a outra máquina (MAQUINA-PERDIDA)"))
        << ultimaSaida.toStdString();
    EXPECT_EQ(v("select maquina from " + banco + ".caixamaquina where codcaixa = 5"),
              DiarioLocal::MaquinaAtual());
}

// Two workstations prepared on installation day, before either has sold or opened its drawer,
// each with the server's settings: each is a register of its own. The same number on both puts
// the second one that opens its drawer out of selling ("aberto em outra máquina").
TEST_F(PreparoBancoTest, TwoWorkstationsPreparedBeforeEitherSellsGetTwoNumbers) {
    roda({"--origem", "127.0.0.1"});  // the server's own machine
    QFile::remove(pasta.filePath("sys.txt"));
    QStringList numeros;
    for (int maquina = 0; maquina < 2; ++maquina) {
        QTemporaryDir estacao;
        ASSERT_TRUE(
            QFile::copy(pasta.filePath("pdv-lumira.conf"), estacao.filePath("pdv-lumira.conf")));
        // The server by an address that is not this machine's own name for itself, as a
        // workstation names it in its sys.txt.
        RodaPreparo({"--servidor", "127.1", "--porta", QString::number(raiz.porta), "--banco",
                     banco, "--conta", conta, "--origem", "127.0.0.1"},
                    estacao.path(), ultimaSaida);
        numeros << CredenciaisBanco::Ler(estacao.filePath("pdv-lumira.conf"), QProcessEnvironment())
                       .NumeroCaixa;
        SCOPED_TRACE(ultimaSaida.toStdString());
        ASSERT_FALSE(numeros.last().isEmpty()) << ultimaSaida.toStdString();
    }
    EXPECT_NE(numeros[0], numeros[1])
        << "both workstations are register " << numeros[0].toStdString();
}

// A shop set up as the guide's section 8 says: the database on a machine of its own, the first
// register prepared against it (the command gives it 1, the first number no machine has), then
// the second one with --caixa 2. The two must be two registers.
TEST_F(PreparoBancoTest, TheGuidesFirstAndSecondRegistersOfASeparateServerAreTwoRegisters) {
    QStringList numeros;
    for (const QStringList& extra : {QStringList{}, QStringList{"--caixa", "2"}}) {
        QTemporaryDir estacao;
        if (!numeros.isEmpty()) {  // the second: the first one's copy restored (section 7)
            ASSERT_TRUE(QFile::copy(pasta.filePath("pdv-lumira.conf"),
                                    estacao.filePath("pdv-lumira.conf")));
        }
        const QString onde = numeros.isEmpty() ? pasta.path() : estacao.path();
        RodaPreparo(QStringList{"--servidor", "127.1", "--porta", QString::number(raiz.porta),
                                "--banco", banco, "--conta", conta, "--origem", "127.0.0.1",
                                "--loja", "Loja de teste", "--operador", "GERENTE"} +
                        extra,
                    onde, ultimaSaida);
        const QString n =
            CredenciaisBanco::Ler(onde + "/pdv-lumira.conf", QProcessEnvironment()).NumeroCaixa;
        numeros << (n.isEmpty() ? QStringLiteral("1 (the operator's)") : n);
    }
    EXPECT_NE(numeros[0], numeros[1]) << "the first register is " << numeros[0].toStdString()
                                      << " and the second " << numeros[1].toStdString();
}

}  // namespace

namespace {

// A shop that moved its database to a new server (a server alone, no cluster) and runs the tool
// against it: sys.txt still named the old server and its spare. The register goes to the next
// line of sys.txt whenever its server does not answer, so any line kept is a database the
// register sells into when the new server hiccups, its sales split between the two.
TEST_F(PreparoBancoTest, ASysTxtOfOtherServersBecomesTheServerAloneWhenItIsNoClusterNode) {
    {
        QFile sys(pasta.filePath("sys.txt"));
        ASSERT_TRUE(sys.open(QIODevice::WriteOnly));
        sys.write("servidor-antigo.loja\nreserva.loja\n");
    }
    roda({"--origem", "127.0.0.1"});
    QFile sys(pasta.filePath("sys.txt"));
    ASSERT_TRUE(sys.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(sys.readAll()).toStdString(), "127.0.0.1\n")
        << ultimaSaida.toStdString();
}

}  // namespace
