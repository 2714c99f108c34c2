// The register's accounts on the server: its own, with only the rights it uses; every other of
// its accounts that a connection could match given the same password; and, at the end, the
// register's way in tried as it will go.
#include "erro_instalacao.h"
#include "preparo_banco.h"
#include "registro/credenciais_banco.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"

#include <QCryptographicHash>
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

// `senha` as the server keeps a mysql_native_password: SHA1 of SHA1, in upper-case hexadecimal
// after '*'.
QString comoOServidorGuarda(const QString& senha) {
    return QLatin1Char('*') + QString::fromLatin1(QCryptographicHash::hash(
                                                      QCryptographicHash::hash(
                                                          senha.toUtf8(), QCryptographicHash::Sha1),
                                                      QCryptographicHash::Sha1)
                                                      .toHex()
                                                      .toUpper());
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
            QStringLiteral(
                "a conta \"%1\" já existe no servidor (%2) e não foi feita para o "
                "caixa: não tem os direitos dele em nenhum banco de loja, e %3 Nada "
                "foi alterado. Para fazer dela a conta do caixa mesmo assim, rode de "
                "novo com --tomar-conta-existente --nova-senha; senão, escolha outro nome com "
                "--conta.")
                .arg(o_.conta, hosts.join(QStringLiteral(", ")), naConf));
    }
}

ServidorDaLoja PreparoBanco::comoOCaixa() const {
    ServidorDaLoja caixa = servidor_;
    caixa.confereNome = true;
    caixa.ca = tlsAtivo_ ? config_ + QStringLiteral("/tls/ca.pem")
                         : caDoCaixa(QFileInfo::exists(conf_)
                                         ? CredenciaisBanco::Ler(conf_, QProcessEnvironment()).CA
                                         : QString());
    // The local socket has no TLS: a register that insists on it goes by TCP to this machine.
    if (caixa.PeloSocket() && !caixa.ca.isEmpty()) {
        caixa.nome = QStringLiteral("127.0.0.1");
        caixa.local = false;
    }
    return caixa;
}

PreparoBanco::EntradaTentada PreparoBanco::entraComoOCaixa(const QString& senha) {
    const ServidorDaLoja caixa = comoOCaixa();
    Conexao conexao;
    caixa.Configura(conexao, o_.conta, senha);
    try {
        conexao.Connect();
        Query q(conexao);
        q.SQL = QStringList{"select current_user()"};
        q.Open();
        return {EntradaTentada::Entra, q.Fields(0).AsString(), {}};
    } catch (const ErroBanco& e) {
        if (!e.AcessoNegado()) {
            return {EntradaTentada::OutraFalha, {}, caixa.ExplicaFalha(e, o_.conta)};
        }
        // The server answers an account that requires TLS, reached without it, as it answers a
        // wrong password: when such an account has this password, TLS is what was missing.
        const bool semTls = caixa.PeloSocket() || caixa.ca.isEmpty();
        if (semTls &&
            ehASenhaDe(senha, coluna("select host from mysql.user where user = :conta and "
                                     "ssl_type <> ''",
                                     {{"conta", o_.conta}}))) {
            return {EntradaTentada::OutraFalha,
                    {},
                    QStringLiteral("as contas do caixa só entram com TLS, e o caixa desta "
                                   "máquina entraria sem TLS (%1).")
                        .arg(caixa.PeloSocket()
                                 ? QStringLiteral("pelo socket local")
                                 : conf_ + QStringLiteral(" não tem CA=, a autoridade da loja"))};
        }
        return {EntradaTentada::SenhaRecusada,
                {},
                e.Original().isEmpty() ? e.Mensagem() : e.Original()};
    }
}

bool PreparoBanco::ehASenhaDe(const QString& senha, const QStringList& hosts) {
    const QString hash = comoOServidorGuarda(senha);
    for (const QString& host : hosts) {
        if (valor("select authentication_string from mysql.user where user = :conta and host = "
                  ":host and plugin in ('', 'mysql_native_password')",
                  {{"conta", o_.conta}, {"host", host}}) == hash) {
            return true;
        }
    }
    return false;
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
    const EntradaTentada entrada = entraComoOCaixa(senha);
    const QString& atual = entrada.atual;
    const qsizetype arroba = atual.lastIndexOf(u'@');
    if (entrada.como == EntradaTentada::Entra && arroba > 0 && atual.left(arroba) == o_.conta &&
        atual.mid(arroba + 1) != o_.origem) {
        o_.origem = atual.mid(arroba + 1);
        diz(QStringLiteral("Conta do caixa desta máquina: o servidor a recebe como %1 (use "
                           "--origem para outra).")
                .arg(contaEm(o_.origem)));
    }
}

// A password that works is never changed but with --nova-senha: the server's own register, and
// every other that has the shop's file, would be locked out. A new origin's account takes the
// shop's password, which the settings copied from the server hold.
void PreparoBanco::criaContaDoCaixa() {
    passo_ = QStringLiteral("criar a conta do caixa '%1'@'%2'").arg(o_.conta, o_.origem);
    contaExistia_ = valor("select count(*) from mysql.user where user = :conta and host = :origem",
                          {{"conta", o_.conta}, {"origem", o_.origem}}) != QLatin1String("0");
    const QStringList outras =
        coluna("select host from mysql.user where user = :conta and host <> :origem order by host",
               {{"conta", o_.conta}, {"origem", o_.origem}});
    const QString conta = contaEm(o_.origem);
    const QString copie =
        QStringLiteral(
            "Copie para %1 o pdv-lumira.conf do servidor de dados (ou de um caixa "
            "desta loja que entra no banco) e rode de novo. Só para dar uma senha "
            "nova à conta do caixa, rode com --nova-senha: depois, todo caixa da loja "
            "(o do servidor também) precisa do pdv-lumira.conf novo. Nenhuma senha foi "
            "trocada.")
            .arg(conf_);
    if (o_.novaSenha || (!contaExistia_ && outras.isEmpty())) {
        senhaConta_ = senhaAleatoria();
        executa(QStringLiteral("CREATE USER IF NOT EXISTS %1").arg(conta));
        // The stored form, not the password: it crosses the network in no statement.
        executa(QStringLiteral("ALTER USER %1 IDENTIFIED BY PASSWORD :hash").arg(conta),
                {{"hash", comoOServidorGuarda(senhaConta_)}});
        if (contaExistia_) {
            comSenhaNova_ << conta;
        }
    } else {
        const QString senha = senhaDaConf(conf_);
        if (senha.isEmpty()) {
            throw ErroInstalacao(
                QStringLiteral("o servidor já tem a conta do caixa (%1), e %2 não tem a senha "
                               "dela (SenhaA). %3")
                    .arg(contaExistia_ ? conta : contaEm(outras.first()), conf_, copie));
        }
        const EntradaTentada entrada = entraComoOCaixa(senha);
        if (entrada.como == EntradaTentada::OutraFalha) {
            throw ErroInstalacao(
                QStringLiteral("a senha de %1 não pôde ser conferida entrando no servidor como "
                               "o caixa desta máquina entra: %2\nNenhuma senha foi trocada.")
                    .arg(conf_, entrada.motivo));
        }
        if (entrada.como == EntradaTentada::SenhaRecusada &&
            (contaExistia_ || !ehASenhaDe(senha, outras))) {
            throw ErroInstalacao(
                QStringLiteral("a senha de %1 não é a da conta do caixa no servidor (resposta "
                               "do servidor: %2). %3")
                    .arg(conf_, entrada.motivo, copie));
        }
        if (!contaExistia_) {
            senhaDaLoja_ = true;
            // The stored form, not the password: it crosses the network in no statement.
            executa(QStringLiteral("CREATE USER %1 IDENTIFIED BY PASSWORD :hash").arg(conta),
                    {{"hash", comoOServidorGuarda(senha)}});
        }
    }
    executa(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON `%1`.* TO %2")
                .arg(o_.banco, conta));
    if (senhaDaLoja_) {
        diz(QStringLiteral("Conta do caixa %1: criada com a senha que a loja já usa (a de %2); "
                           "SELECT, INSERT, UPDATE, DELETE, EXECUTE em %3.")
                .arg(conta, conf_, o_.banco));
    } else if (!contaExistia_) {
        diz(QStringLiteral("Conta do caixa %1: criada (SELECT, INSERT, UPDATE, DELETE, EXECUTE em "
                           "%2).")
                .arg(conta, o_.banco));
    } else if (o_.novaSenha) {
        diz(QStringLiteral("Conta do caixa %1: senha trocada; direitos em %2 conferidos.")
                .arg(conta, o_.banco));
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
            executa(QStringLiteral("ALTER USER %1 IDENTIFIED BY PASSWORD :hash").arg(contaEm(host)),
                    {{"hash", comoOServidorGuarda(senhaConta_)}});
            comSenhaNova_ << contaEm(host);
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
    const ServidorDaLoja caixaDaqui = comoOCaixa();
    Conexao caixa;
    caixaDaqui.Configura(caixa, o_.conta, senhaConta_.isEmpty() ? conf.SenhaA : senhaConta_,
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
                                     caixaDaqui.nome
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
                                 .arg(caixaDaqui.nome, ServidorDaLoja::Resposta(e));
            return;
        }
        entradaFalhou_ =
            QStringLiteral(
                "o caixa desta máquina não entra no servidor %1 com a conta %2 e a senha "
                "de %3 (%4). Contas do caixa no servidor: %5. Rode de novo com --origem "
                "igual à origem da conta que atende esta máquina e --nova-senha.")
                .arg(caixaDaqui.nome, o_.conta, conf_, ServidorDaLoja::Resposta(e),
                     contas.isEmpty() ? QStringLiteral("nenhuma") : contas);
    }
}
