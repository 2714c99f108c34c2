// The register's accounts on the server: its own, with only the rights it uses; every other of
// its accounts that a connection could match given the same password; and, at the end, the
// register's way in tried as it will go.
#include "data/conexao.h"
#include "data/credenciais_banco.h"
#include "data/erro_banco.h"
#include "data/query.h"
#include "erro_instalacao.h"
#include "preparo_banco.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>

namespace {

QString senhaAleatoria() {
    static const char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString senha;
    for (int i = 0; i < 20; ++i) {
        senha += QLatin1Char(kLetras[QRandomGenerator::system()->bounded(62)]);
    }
    return senha;
}

QString senhaDaConf(const QString& conf) {
    return QFileInfo::exists(conf) ? CredenciaisBanco::Ler(conf, QProcessEnvironment()).SenhaA
                                   : QString();
}

}  // namespace

// The register's account is only ever the register's: its password is written in
// pdv-lumira.conf, which every register of the shop copies, and replaced on every origin. The
// server's administrator (root, the account this run logs in as, any account with rights beyond
// the register's) is never taken; an existing account that holds none of the register's rights
// on a shop's database was not made for the register, and is taken only when asked.
void PreparoBanco::confereConta() {
    passo_ = QStringLiteral("conferir a conta do caixa \"%1\"").arg(o_.conta);
    const QString admin = valor("select current_user()").section(u'@', 0, 0);
    const QString nadaAlterado = QStringLiteral(
        " Nada foi alterado. Use --conta com a conta do caixa (padrão: pdvlumira), que só lê e "
        "grava as linhas da loja.");
    const QString naConf = QStringLiteral(
                               "a senha dela seria trocada em todas as origens e gravada em %1, "
                               "que todo caixa copia.")
                               .arg(conf_);
    if (o_.conta.compare(QLatin1String("root"), Qt::CaseInsensitive) == 0 || o_.conta == o_.admin ||
        o_.conta == admin) {
        throw ErroInstalacao(
            QStringLiteral("\"%1\" é a conta administrativa do servidor, não a do caixa: %2")
                .arg(o_.conta, naConf) +
            nadaAlterado);
    }
    const QStringList hosts =
        coluna("select host from mysql.user where user = :conta", {{"conta", o_.conta}});
    if (hosts.isEmpty()) {
        return;
    }
    // The shops' databases on this server: this run's, and every one with a shop's tables.
    QStringList lojas = coluna(
        "select table_schema from information_schema.tables where table_name in ('cadprod', "
        "'pedido', 'cadusuario') group by table_schema having count(*) = 3");
    lojas << o_.banco;
    static const QStringList doCaixa{"SELECT", "INSERT", "UPDATE", "DELETE", "EXECUTE"};
    const QString grantee = QStringLiteral("concat('''', :conta, '''@''', :host, '''')");
    QStringList alem;
    bool temDireitosDoCaixa = false;
    for (const QString& host : hosts) {
        const Parametros conta{{"conta", o_.conta}, {"host", host}};
        const QString quem = contaEm(host);
        for (const QString& direito :
             coluna("select privilege_type from information_schema.user_privileges where "
                    "grantee = " +
                        grantee + " and (privilege_type <> 'USAGE' or is_grantable = 'YES')",
                    conta)) {
            alem << QStringLiteral("%1 %2 em *.*").arg(quem, direito);
        }
        for (const char* tabela : {"schema_privileges", "table_privileges", "column_privileges"}) {
            comAdministrador(
                QStringLiteral("select table_schema, privilege_type, is_grantable from "
                               "information_schema.%1 where grantee = %2")
                    .arg(QLatin1String(tabela), grantee),
                conta, [&](Query& q) {
                    for (q.Open(); !q.Eof(); q.Next()) {
                        const QString banco = q.Fields(0).AsString();
                        const QString direito = q.Fields(1).AsString();
                        if (lojas.contains(banco) && doCaixa.contains(direito) &&
                            q.Fields(2).AsString() != QLatin1String("YES")) {
                            temDireitosDoCaixa = true;
                        } else {
                            alem << QStringLiteral("%1 %2 em %3").arg(quem, direito, banco);
                        }
                    }
                });
        }
        // Rights on single routines, another account's identity, roles: none is the register's.
        if (valor("select (select count(*) from mysql.procs_priv where user = :conta and host = "
                  ":host) + (select count(*) from mysql.proxies_priv where user = :conta and "
                  "host = :host) + (select count(*) from mysql.roles_mapping where user = :conta "
                  "and host = :host) + (select count(*) from mysql.user where user = :conta and "
                  "host = :host and is_role = 'Y')",
                  conta) != QLatin1String("0")) {
            alem << QStringLiteral("%1: papéis, PROXY ou direitos em rotinas").arg(quem);
        }
    }
    if (!alem.isEmpty()) {
        throw ErroInstalacao(
            QStringLiteral("a conta \"%1\" já existe no servidor com direitos além dos do caixa "
                           "(%2): %3")
                .arg(o_.conta, alem.mid(0, 5).join(QStringLiteral(", ")), naConf) +
            nadaAlterado);
    }
    if (!temDireitosDoCaixa && !o_.tomarContaExistente) {
        throw ErroInstalacao(
            QStringLiteral("a conta \"%1\" já existe no servidor (%2) e não foi feita para o "
                           "caixa: não tem os direitos dele em nenhum banco de loja, e %3 Nada "
                           "foi alterado. Para fazer dela a conta do caixa mesmo assim, rode de "
                           "novo com --tomar-conta-existente; senão, escolha outro nome com "
                           "--conta.")
                .arg(o_.conta, hosts.join(QStringLiteral(", ")), naConf));
    }
}

// Without --origem, the account the server gives this machine's register today (it logs in with
// the settings' password) is the one the run keeps: a workstation restored from a copy is not
// given an account of its own, nor the shop a new password that the other registers lack.
void PreparoBanco::achaAContaDestaMaquina() {
    passo_ = QStringLiteral("conferir a conta do caixa desta máquina");
    const QString senha = senhaDaConf(conf_);
    if (origemDada_ || senha.isEmpty()) {
        return;
    }
    Conexao caixa;
    servidor_.Configura(caixa, o_.conta, senha);
    try {
        caixa.Connect();
        Query q(caixa);
        q.SQL = QStringList{"select current_user()"};
        q.Open();
        const QString atual = q.Fields(0).AsString();
        const qsizetype arroba = atual.lastIndexOf(u'@');
        if (arroba > 0 && atual.left(arroba) == o_.conta && atual.mid(arroba + 1) != o_.origem) {
            o_.origem = atual.mid(arroba + 1);
            diz(QStringLiteral("Conta do caixa desta máquina: o servidor a recebe como %1 (use "
                               "--origem para outra).")
                    .arg(contaEm(o_.origem)));
        }
    } catch (const ErroBanco&) {
        // None yet, or none that takes the settings' password: the default origin.
    }
}

void PreparoBanco::criaContaDoCaixa() {
    passo_ = QStringLiteral("criar a conta do caixa '%1'@'%2'").arg(o_.conta, o_.origem);
    contaExistia_ = valor("select count(*) from mysql.user where user = :conta and host = :origem",
                          {{"conta", o_.conta}, {"origem", o_.origem}}) != QLatin1String("0");
    // A run interrupted between setting the account's password and writing pdv-lumira.conf left
    // a file without a password that works: this run sets a new one.
    if (contaExistia_ && !o_.novaSenha) {
        const QString senha = senhaDaConf(conf_);
        if (senha.isEmpty()) {
            senhaSemUso_ = true;
        } else {
            Conexao caixa;
            servidor_.Configura(caixa, o_.conta, senha);
            try {
                caixa.Connect();
            } catch (const ErroBanco& e) {
                senhaSemUso_ = e.AcessoNegado();
            }
        }
    }
    const QString conta = contaEm(o_.origem);
    if (!contaExistia_ || o_.novaSenha || senhaSemUso_) {
        senhaConta_ = senhaAleatoria();
        executa(QStringLiteral("CREATE USER IF NOT EXISTS %1").arg(conta));
        executa(QStringLiteral("ALTER USER %1 IDENTIFIED BY :senha").arg(conta),
                {{"senha", senhaConta_}});
    }
    executa(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON `%1`.* TO %2")
                .arg(o_.banco, conta));
    if (!contaExistia_) {
        diz(QStringLiteral("Conta do caixa %1: criada (SELECT, INSERT, UPDATE, DELETE, EXECUTE em "
                           "%2).")
                .arg(conta, o_.banco));
    } else if (o_.novaSenha) {
        diz(QStringLiteral("Conta do caixa %1: senha trocada; direitos em %2 conferidos.")
                .arg(conta, o_.banco));
    } else if (senhaSemUso_) {
        diz(QStringLiteral("Conta do caixa %1: já existia, e %2 não tinha uma senha que entrasse "
                           "com ela; senha nova gravada; direitos em %3 conferidos.")
                .arg(conta, conf_, o_.banco));
    } else {
        diz(QStringLiteral("Conta do caixa %1: já existia, senha mantida; direitos em %2 "
                           "conferidos.")
                .arg(conta, o_.banco));
    }
}

// pdv-lumira.conf holds one password for the register: every other account of the register's
// that a connection could match takes the new one too (a one-machine shop grown to a server
// keeps its own register on 'localhost'). A new account is never less strict than one beside it.
void PreparoBanco::igualaOutrasContas() {
    passo_ = QStringLiteral("conferir as outras contas do caixa");
    if (!senhaConta_.isEmpty()) {
        const QStringList outras =
            coluna("select host from mysql.user where user = :conta and host <> :origem",
                   {{"conta", o_.conta}, {"origem", o_.origem}});
        for (const QString& host : outras) {
            executa(QStringLiteral("ALTER USER %1 IDENTIFIED BY :senha").arg(contaEm(host)),
                    {{"senha", senhaConta_}});
            diz(QStringLiteral(
                    "Conta do caixa %1: a mesma senha nova (pdv-lumira.conf tem uma só).")
                    .arg(contaEm(host)));
        }
    }
    if (o_.origem != QLatin1String("localhost") && !contaExistia_ &&
        valor("select count(*) from mysql.user where user = :conta and host <> :origem and "
              "ssl_type <> ''",
              {{"conta", o_.conta}, {"origem", o_.origem}}) != QLatin1String("0")) {
        executa(QStringLiteral("ALTER USER %1 REQUIRE SSL").arg(contaEm(o_.origem)));
        diz(QStringLiteral("Conta do caixa %1: só entra com TLS, como as outras contas do caixa.")
                .arg(contaEm(o_.origem)));
    }
}

// The register's own way in, tried as it will go: its account, the password and the shop's
// authority of pdv-lumira.conf (the server's name checked), this machine's address as the server
// sees it. A run that leaves the register locked out says so and does not end well.
void PreparoBanco::confereEntradaDoCaixa() {
    passo_ = QStringLiteral("conferir a entrada do caixa");
    if (!confGravada_) {
        return;
    }
    const CredenciaisBanco conf = CredenciaisBanco::Ler(conf_, QProcessEnvironment());
    ServidorDaLoja comoOCaixa = servidor_;
    comoOCaixa.ca = caDoCaixa(conf.CA);
    Conexao caixa;
    comoOCaixa.Configura(caixa, o_.conta, senhaConta_.isEmpty() ? conf.SenhaA : senhaConta_,
                         o_.banco);
    try {
        caixa.Connect();
        Query q(caixa);
        q.SQL = QStringList{"select current_user()"};
        q.Open();
        diz(QStringLiteral(
                "Entrada do caixa desta máquina conferida: o servidor a recebe como %1%2.")
                .arg(q.Fields(0).AsString(),
                     tlsAtivo_ ? QStringLiteral(", com TLS e o certificado verificado para ") +
                                     servidor_.nome
                               : QString()));
    } catch (const ErroBanco& e) {
        const QString contas = valor(
            "select group_concat(concat(quote(user), '@', quote(host), if(ssl_type <> '', ' (só "
            "com TLS)', '')) order by host separator ', ') from mysql.user where user = :conta",
            {{"conta", o_.conta}});
        if (e.SemConexao()) {
            entradaFalhou_ = QStringLiteral(
                                 "o caixa desta máquina não alcança o servidor %1 como "
                                 "o caixa o alcançará: %2")
                                 .arg(servidor_.nome, ServidorDaLoja::Resposta(e));
            return;
        }
        entradaFalhou_ =
            QStringLiteral(
                "o caixa desta máquina não entra no servidor %1 com a conta %2 e a senha "
                "de %3 (%4). Contas do caixa no servidor: %5. Rode de novo com --origem "
                "igual à origem da conta que atende esta máquina e --nova-senha.")
                .arg(servidor_.nome, o_.conta, conf_, ServidorDaLoja::Resposta(e),
                     contas.isEmpty() ? QStringLiteral("nenhuma") : contas);
    }
}
