/*
 * Runs the preparation tool with --tls against node 1 in a throwaway setting and gathers what it
 * left. Temporary folders hold the tool's config and sys.txt, and environment variables point the
 * MariaDB config, TLS files, server user and restart at them. These variables are unset after the
 * run whether it threw or not. Results are then read from the conf folder, the written
 * pdv-lumira.conf and mysql.user on node 1, before the database and account are dropped.
 */
#include "tls_no_no1.h"

#include "instalacao/roda_preparo.h"
#include "no_do_cluster.h"
#include "registro/credenciais_banco.h"
#include "servidor/conexao.h"
#include "servidor/query.h"

#include <pwd.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

RodadaTlsNoNo1 RodaTlsNoNo1(const QString& nome) {
    const ServidorTeste& no1 = NoDoCluster::No(1);
    QTemporaryDir pasta, confMariadb, tlsMariadb;
    // The process id keeps names apart between test runs: nome "no" and pid 4242 give the database
    // tls_no4242 and the account pdvno4242.
    const QString sufixo = nome + QString::number(QCoreApplication::applicationPid());
    const QString banco = QStringLiteral("tls_") + sufixo;
    const QString conta = QStringLiteral("pdv") + sufixo;
    {
        QFile conf(pasta.filePath("pdv-lumira.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("[Banco]\nUsuario=root\nPorta=%1\n").arg(no1.porta).toUtf8());
        QFile sys(pasta.filePath("sys.txt"));
        sys.open(QIODevice::WriteOnly);
        sys.write(NoDoCluster::Enderecos().join(u'\n').toUtf8() + '\n');
    }
    qputenv("PDV_ADMIN_SENHA", no1.senhaRoot.toUtf8());
    qputenv("PDV_MARIADB_CONF_DIR", confMariadb.path().toUtf8());
    qputenv("PDV_MARIADB_TLS_DIR", (tlsMariadb.path() + "/pdv-lumira").toUtf8());
    qputenv("PDV_MARIADB_USUARIO", ::getpwuid(::geteuid())->pw_name);
    qputenv("PDV_REINICIA_MARIADB", "true");
    RodadaTlsNoNo1 rodada;
    // An exception marks the run as stopped but still lets the checks below inspect what it left.
    try {
        RodaPreparo({"--servidor", "127.0.0.1", "--porta", QString::number(no1.porta), "--banco",
                     banco, "--conta", conta, "--loja", "Loja de teste", "--operador", "GERENTE",
                     "--origem", "127.0.0.1", "--tls", "--reiniciar"},
                    pasta.path(), rodada.saida);
    } catch (const std::exception& e) {
        rodada.parou = true;
        rodada.saida += QStringLiteral("(then: %1)").arg(QString::fromUtf8(e.what()));
    }
    for (const char* variavel : {"PDV_ADMIN_SENHA", "PDV_MARIADB_CONF_DIR", "PDV_MARIADB_TLS_DIR",
                                 "PDV_MARIADB_USUARIO", "PDV_REINICIA_MARIADB"}) {
        qunsetenv(variavel);
    }
    rodada.configurouOMariadb = QFileInfo::exists(confMariadb.filePath("60-pdv-lumira-tls.cnf"));
    rodada.ca = CredenciaisBanco::Ler(pasta.filePath("pdv-lumira.conf"), QProcessEnvironment()).CA;
    Conexao root;
    no1.Configura(root, QString());
    root.Connect();
    Query q(root);
    q.SQL =
        QStringList{"select group_concat(host, ':', ssl_type) from mysql.user where user = :conta"};
    q.ParamByName("conta", conta);
    q.Open();
    rodada.exigenciasDaConta = q.Fields(0).AsString();
    root.ExecutaTexto("drop database if exists " + banco);
    root.ExecutaTexto("drop user if exists " + conta + "@'127.0.0.1'");
    return rodada;
}
