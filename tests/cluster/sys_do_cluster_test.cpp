// pdv-lumira-banco on a cluster, run through another node than the first of sys.txt (the first
// one down for maintenance): sys.txt lists every node for the register to move between them, and
// the run writes it over with the one node it went through. The register of this machine, and
// every register that the run tells to take "sys.txt e banco.txt como aqui", is then left without
// the other nodes: the first time that node stops, the registers stop selling.
#include "instalacao/roda_preparo.h"
#include "no_do_cluster.h"
#include "servidor/conexao.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(SysDoCluster, PreparingThroughAnotherNodeKeepsEveryNodeOfSysTxt) {
    const ServidorTeste& no2 = NoDoCluster::No(2);
    const QStringList nos = NoDoCluster::Enderecos();
    QTemporaryDir pasta;
    const QString banco = QStringLiteral("sys_no_%1").arg(QCoreApplication::applicationPid());
    const QString conta = QStringLiteral("pdvsys%1").arg(QCoreApplication::applicationPid());
    {
        QFile conf(pasta.filePath("pdv-lumira.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[Banco]\nUsuario=root\n");
        QFile sys(pasta.filePath("sys.txt"));
        ASSERT_TRUE(sys.open(QIODevice::WriteOnly));
        sys.write(nos.join(u'\n').toUtf8() + '\n');
    }
    qputenv("PDV_ADMIN_SENHA", no2.senhaRoot.toUtf8());
    QString saida;
    try {
        RodaPreparo({"--servidor", nos.at(1), "--banco", banco, "--conta", conta, "--loja",
                     "Loja de teste", "--operador", "GERENTE", "--origem", "127.0.0.1"},
                    pasta.path(), saida);
    } catch (const std::exception& e) {
        saida += QStringLiteral("(then: %1)").arg(QString::fromUtf8(e.what()));
    }
    qunsetenv("PDV_ADMIN_SENHA");
    const QString sys = ler(pasta.filePath("sys.txt"));
    Conexao root;
    no2.Configura(root, QString());
    root.Connect();
    root.ExecutaTexto("drop database if exists " + banco);
    root.ExecutaTexto("drop user if exists " + conta + "@'127.0.0.1'");
    for (const QString& no : nos) {
        EXPECT_TRUE(sys.contains(no)) << no.toStdString() << " left out of sys.txt:\n"
                                      << sys.toStdString() << "\nthe tool said:\n"
                                      << saida.toStdString();
    }
}

}  // namespace
