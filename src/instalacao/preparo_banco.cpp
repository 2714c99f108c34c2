/*
 * Prepares or updates a shop's database and this workstation's access to it, all in one call to
 * PreparoBanco::Roda. Roda runs the steps in a fixed order: first the option and file checks, the
 * administrative connection, what the database already holds, the shop's key and operators, and
 * the questions; then criaEsquema creates the database and tables, followed by TLS, accounts and
 * files. Members carry state between steps: servidor_ holds how to reach the server, admin_ the
 * single administrative connection, then counts and table lists read from the database, and
 * resumo_ the summary printed at the end.
 */
#include "preparo_banco.h"

#include "arquivos_da_loja.h"
#include "chave_pix.h"
#include "erro_instalacao.h"
#include "pix/br_code.h"
#include "registro/credenciais_banco.h"
#include "senha_operador.h"
#include "servidor/atualizacao_esquema.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "servidor/script_sql.h"
#include "servidor/transacao.h"
#include "terminal.h"

#include <syslog.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <iostream>
#include <optional>

namespace {

// The anchors come from each pattern, and the expression is compiled anew on every call.
bool casa(const QString& texto, const char* padrao) {
    return QRegularExpression(QString::fromLatin1(padrao)).match(texto).hasMatch();
}

// The values of pdv-lumira.conf as the register reads them; none when it cannot be read.
CredenciaisBanco leConf(const QString& conf) {
    // A missing file gives a default CredenciaisBanco rather than an error. confereOpcoes takes
    // its Porta, Socket and CA from it, and confereChaveEOperadores its ChaveAES.
    if (!QFileInfo::exists(conf)) {
        return {};
    }
    return CredenciaisBanco::Ler(conf, QProcessEnvironment());
}

}  // namespace

// conf_ is built from config_ in this initialiser list, which only works while config_ is declared
// before conf_.
PreparoBanco::PreparoBanco(OpcoesInstalacao opcoes, QString config, QString esquema)
    : o_(std::move(opcoes)),
      config_(std::move(config)),
      esquema_(std::move(esquema)),
      conf_(config_ + QStringLiteral("/pdv-lumira.conf")) {}

PreparoBanco::~PreparoBanco() = default;

void PreparoBanco::Roda() {
    // The checks and questions come before criaEsquema begins creating the database and its
    // tables.
    confereOpcoes();
    if (o_.tls) {
        confereTls();
    }
    conectaAdministrador();
    leOQueOBancoTem();
    confereConta();
    confereChaveEOperadores();
    perguntaDadosDaLoja();
    perguntaNumeroDoCaixa();
    criaEsquema();
    // The server's TLS before the accounts change: a refused restart leaves every account and
    // password as it was.
    if (o_.tls) {
        preparaTls();
    }
    if (tlsAtivo_) {
        confereTlsDosNos();
    }
    achaAContaDestaMaquina();
    criaContaDoCaixa();
    igualaOutrasContas();
    if (tlsAtivo_) {
        exigeTls();
    }
    if (o_.painel) {
        preparaPainel();
    }
    gravaArquivos();
    gravaDadosDaLoja();
    registraNumeroDoCaixa();
    resume();
    confereEntradaDoCaixa();
    if (o_.painel && entradaFalhou_.isEmpty()) {
        ligaPainel();
    }

    std::cout << "PDV LUMIRA: banco da loja pronto.\n";
    for (const QString& linha : resumo_) {
        std::cout << "  - " << linha.toStdString() << '\n';
    }
    std::cout << std::flush;
    // The summary is printed before this throw, so what was already done is on screen even when
    // the register's own entry failed.
    if (!entradaFalhou_.isEmpty()) {
        throw ErroInstalacao(entradaFalhou_);
    }
    // The generated account password is shown only when pdv-lumira.conf was not written; otherwise
    // it is already in that file as SenhaA.
    if (!senhaConta_.isEmpty() && !confGravada_) {
        std::cout << "  Senha da conta " << o_.conta.toStdString()
                  << " (SenhaA em pdv-lumira.conf; não é mostrada de novo): "
                  << senhaConta_.toStdString() << '\n';
    }
    if (!comSenhaNova_.isEmpty()) {
        std::cout << "  Senha nova da conta do caixa em " << comSenhaNova_.join(", ").toStdString()
                  << ": todo caixa que entra por elas (o do servidor também) fica sem o banco até "
                     "receber este pdv-lumira.conf.\n";
    }
    if (confGravada_) {
        // This machine's sys.txt names the server as only the server itself reaches it: another
        // register given it would look for the database on its own machine.
        const bool enderecoSoDaqui = servidor_.nome == QLatin1String("localhost") ||
                                     servidor_.nome == QLatin1String("127.0.0.1") ||
                                     servidor_.nome == QLatin1String("::1");
        std::cout << "  Nos outros caixas da loja: leve uma cópia de " << conf_.toStdString()
                  << (o_.tls ? " com " + config_.toStdString() +
                                   "/tls/ca.pem ao lado (só ele: ca.key e servidor.key não saem "
                                   "deste servidor)"
                             : std::string())
                  << " e rode nele pdv-lumira-banco --acesso-do-servidor <a cópia>, que mantém o "
                     "número e os aparelhos daquele caixa; "
                  << (enderecoSoDaqui ? "banco.txt" : "sys.txt e banco.txt") << " como aqui";
        if (enderecoSoDaqui) {
            std::cout << ", mas não o sys.txt daqui (" << servidor_.nome.toStdString()
                      << "): o de cada caixa tem o endereço deste servidor";
        }
        std::cout << ".\n";
    }
    std::cout << std::flush;
}

// --- The options and the workstation's files ----------------------------------------------------

void PreparoBanco::confereOpcoes() {
    // Like the other steps, this one starts by naming itself in passo_.
    passo_ = QStringLiteral("ler os arquivos do caixa em ") + config_;
    if (!QFileInfo(esquema_).isFile()) {
        throw ErroInstalacao(
            QStringLiteral("o esquema do banco não foi encontrado em %1.").arg(esquema_));
    }
    const CredenciaisBanco conf = leConf(conf_);
    // The server comes from --servidor, then the first line of sys.txt, then localhost. The
    // database comes from --banco, then banco.txt, then "beleza".
    servidor_.nome = o_.servidor;
    if (servidor_.nome.isEmpty()) {
        servidor_.nome = ArquivosDaLoja::PrimeiraLinha(config_ + QStringLiteral("/sys.txt"));
    }
    if (servidor_.nome.isEmpty()) {
        servidor_.nome = QStringLiteral("localhost");
    }
    if (o_.banco.isEmpty()) {
        o_.banco = ArquivosDaLoja::PrimeiraLinha(config_ + QStringLiteral("/banco.txt"));
    }
    if (o_.banco.isEmpty()) {
        o_.banco = QStringLiteral("beleza");
    }
    if (o_.porta.isEmpty()) {
        // LeOpcoes refuses an empty --porta, so an empty o_.porta here means the option was not
        // given, and the port from pdv-lumira.conf is used.
        o_.porta = QString::number(conf.Porta);
    }
    servidor_.socket = conf.Socket;
    // Only the three loopback spellings make the server local; the machine's own LAN address does
    // not.
    servidor_.local = servidor_.nome == QLatin1String("localhost") ||
                      servidor_.nome == QLatin1String("127.0.0.1") ||
                      servidor_.nome == QLatin1String("::1");
    origemDada_ = !o_.origem.isEmpty();
    if (!origemDada_) {
        // The default origin follows from that: localhost for a local server, and the wildcard %
        // for a remote one.
        o_.origem = servidor_.local ? QStringLiteral("localhost") : QStringLiteral("%");
    }
    // These names are written into statements as identifiers, so only the listed characters pass.
    // The origin may also hold %, _, dots, colons and dashes, for addresses and their patterns.
    if (!casa(o_.banco, "^[A-Za-z0-9_]{1,64}$")) {
        throw ErroInstalacao(
            QStringLiteral("nome de banco inválido: \"%1\" (letras, dígitos e _).").arg(o_.banco));
    }
    if (!casa(o_.conta, "^[A-Za-z0-9_]{1,32}$")) {
        throw ErroInstalacao(
            QStringLiteral("nome de conta inválido: \"%1\" (letras, dígitos e _).").arg(o_.conta));
    }
    if (!casa(o_.origem, "^[A-Za-z0-9_.%:-]{1,60}$")) {
        throw ErroInstalacao(QStringLiteral("origem inválida: \"%1\".").arg(o_.origem));
    }
    if (!casa(o_.porta, "^[0-9]{1,5}$")) {
        throw ErroInstalacao(QStringLiteral("porta inválida: \"%1\".").arg(o_.porta));
    }
    servidor_.porta = o_.porta.toInt();
    // Accepts up to 99 with up to two decimals and either separator; "12,5" becomes "12.5" below.
    if (!casa(o_.descontoMaximo, "^[0-9]{1,2}([.,][0-9]{1,2})?$")) {
        throw ErroInstalacao(QStringLiteral("desconto máximo inválido: \"%1\" (de 0 a 99,99; 0 "
                                            "dispensa a liberação).")
                                 .arg(o_.descontoMaximo));
    }
    o_.descontoMaximo.replace(u',', u'.');
    // Upper-cased first, so "s" and "n" are accepted. An empty value skips the check.
    o_.controleCaixa = o_.controleCaixa.toUpper();
    if (!o_.controleCaixa.isEmpty() && !casa(o_.controleCaixa, "^[SN]$")) {
        throw ErroInstalacao(
            QStringLiteral("--controle-caixa aceita S (liga) ou N (desliga), não \"%1\".")
                .arg(o_.controleCaixa));
    }
    if (!o_.limiteDiferenca.isEmpty() &&
        !casa(o_.limiteDiferenca, "^[0-9]{1,7}([.,][0-9]{1,2})?$")) {
        throw ErroInstalacao(
            QStringLiteral("limite de diferença inválido: \"%1\" (um valor como 10,00).")
                .arg(o_.limiteDiferenca));
    }
    // "1500,75" becomes "1500.75"; an empty value is left empty.
    o_.limiteDiferenca.replace(u',', u'.');
    // The shop's PIX receiver, checked before anything changes: the three options go together.
    if (!(o_.pixChave + o_.pixNome + o_.pixCidade).isEmpty()) {
        if (o_.pixChave.isEmpty() || o_.pixNome.isEmpty() || o_.pixCidade.isEmpty()) {
            throw ErroInstalacao(QStringLiteral(
                "--pix-chave, --pix-nome e --pix-cidade vão juntos. Nada foi alterado."));
        }
        if (const QString problema = ChavePix::Problema(o_.pixChave); !problema.isEmpty()) {
            throw ErroInstalacao(
                QStringLiteral("chave PIX inválida: \"%1\": %2. Nada foi alterado.")
                    .arg(o_.pixChave, problema));
        }
        // Normalised after the check, so the key kept for an e-mail or a UUID is in lower case.
        o_.pixChave = ChavePix::Normalizada(o_.pixChave);
        o_.pixNome = BrCode::SemAcentos(o_.pixNome, 1000);
        o_.pixCidade = BrCode::SemAcentos(o_.pixCidade, 1000);
        if (o_.pixNome.isEmpty() || o_.pixNome.size() > 25) {
            throw ErroInstalacao(
                QStringLiteral("nome do recebedor PIX inválido: até 25 letras depois de tirados "
                               "os acentos (\"%1\"). Nada foi alterado.")
                    .arg(o_.pixNome));
        }
        if (o_.pixCidade.isEmpty() || o_.pixCidade.size() > 15) {
            throw ErroInstalacao(
                QStringLiteral("cidade do recebedor PIX inválida: até 15 letras depois de tirados "
                               "os acentos (\"%1\"). Nada foi alterado.")
                    .arg(o_.pixCidade));
        }
    }
    // Every connection of this run checks the server as the register does; on the server's
    // machine, before CA= is written, with the authority --tls made.
    servidor_.ca = caDoCaixa(conf.CA);
    if (const QString daLoja = config_ + QStringLiteral("/tls/ca.pem");
        servidor_.ca.isEmpty() && QFileInfo::exists(daLoja)) {
        servidor_.ca = daLoja;
    }
    // --tls makes the server's certificate anew for the names it has now: the one it serves
    // before (made for an old address) is checked by the shop's authority alone. The register's
    // own way in is always checked by name (comoOCaixa).
    servidor_.confereNome = !o_.tls;
}

QString PreparoBanco::caDoCaixa(const QString& daConf) {
    // qEnvironmentVariableIsSet rather than a non-empty test, so setting PDV_DB_CA= clears the
    // file's CA.
    return qEnvironmentVariableIsSet("PDV_DB_CA") ? qEnvironmentVariable("PDV_DB_CA") : daConf;
}

// --- The administrative connection --------------------------------------------------------------

void PreparoBanco::conectaAdministrador() {
    passo_ = QStringLiteral("conectar ao servidor de dados ") + servidor_.nome;
    // PDV_ADMIN_SENHA, empty when unset, is the first password tried; nothing is asked before a
    // refusal.
    const QString senhaDoAmbiente = qEnvironmentVariable("PDV_ADMIN_SENHA");
    admin_ = std::make_unique<Conexao>();
    servidor_.Configura(*admin_, o_.admin, senhaDoAmbiente);
    std::optional<ErroBanco> recusa;
    try {
        admin_->Connect();
        return;
    } catch (const ErroBanco& e) {
        // Only a refused login earns another try. An unreachable server or any other error stops
        // the run at once, with the server's explanation.
        if (!e.AcessoNegado()) {
            throw ErroInstalacao(servidor_.ExplicaFalha(e, o_.admin));
        }
        recusa = e;
    }
    // This machine's server named by its address (a one-machine shop after --tls): its
    // administrator enters through the local socket, as the server lets root in.
    if (servidor_.local && !servidor_.PeloSocket()) {
        ServidorDaLoja pelaMaquina = servidor_;
        pelaMaquina.nome = QStringLiteral("localhost");
        pelaMaquina.Configura(*admin_, o_.admin, senhaDoAmbiente);
        try {
            admin_->Connect();
            return;
        } catch (const ErroBanco&) {
            servidor_.Configura(*admin_, o_.admin, senhaDoAmbiente);
        }
    }
    // When the password came from the environment, or there is no terminal to ask on, the first
    // refusal is reported. recusa always holds it at this point, because every other path has
    // returned or thrown.
    if (!senhaDoAmbiente.isEmpty() || !Terminal::EhTerminal()) {
        throw ErroInstalacao(servidor_.ExplicaFalha(*recusa, o_.admin));
    }
    // One prompt and one more try; a second failure ends the run.
    admin_->Password = Terminal::Senha(
        QStringLiteral("Senha de %1 no servidor %2: ").arg(o_.admin, servidor_.nome));
    try {
        admin_->Connect();
    } catch (const ErroBanco& e) {
        throw ErroInstalacao(servidor_.ExplicaFalha(e, o_.admin));
    }
}

// Every administrative statement goes through here: parameters are bound by name, and any
// ErroBanco becomes an ErroInstalacao carrying the server's explanation for o_.admin.
void PreparoBanco::comAdministrador(const QString& sql, const Parametros& parametros,
                                    const std::function<void(Query&)>& faz) {
    try {
        Query q(*admin_);
        q.SQL = QStringList{sql};
        for (const auto& [nome, v] : parametros) {
            q.ParamByName(nome, v);
        }
        faz(q);
    } catch (const ErroBanco& e) {
        throw ErroInstalacao(servidor_.ExplicaFalha(e, o_.admin));
    }
}

QStringList PreparoBanco::coluna(const QString& sql, const Parametros& parametros) {
    QStringList valores;
    comAdministrador(sql, parametros, [&valores](Query& q) {
        for (q.Open(); !q.Eof(); q.Next()) {
            valores << q.Fields(0).AsString();
        }
    });
    return valores;
}

QString PreparoBanco::valor(const QString& sql, const Parametros& parametros) {
    // Gives the first row's value, or an empty string when there are no rows (QStringList::value).
    return coluna(sql, parametros).value(0);
}

void PreparoBanco::executa(const QString& sql, const Parametros& parametros) {
    comAdministrador(sql, parametros, [](Query& q) { q.ExecSQL(); });
}

QString PreparoBanco::contaEm(const QString& host) const {
    // Written by the client library's escaping, as every value is (the server's mode included).
    return admin_->ComValores(QStringLiteral(":conta@:host"),
                              {{"conta", o_.conta}, {"host", host}});
}

// --- The database and its tables ----------------------------------------------------------------

void PreparoBanco::leOQueOBancoTem() {
    passo_ = QStringLiteral("ler o que o banco \"%1\" já tem").arg(o_.banco);
    const QList<QPair<QString, QVariant>> banco{{"banco", o_.banco}};
    // count(*) comes back as text, so existence means the string "1".
    existeBanco_ =
        valor("select count(*) from information_schema.schemata where schema_name = :banco",
              banco) == QLatin1String("1");
    if (existeBanco_) {
        tabelas_ = coluna(
            "select table_name from information_schema.tables where table_schema = :banco", banco);
    }
    QFile esquema(esquema_);
    if (!esquema.open(QIODevice::ReadOnly)) {
        throw ErroInstalacao(
            QStringLiteral("o esquema do banco não pôde ser lido em %1.").arg(esquema_));
    }
    // Table names come from lines that begin with "CREATE TABLE name". They are compared with
    // information_schema's names in exact case, which is why the message below mentions upper and
    // lower case.
    static const QRegularExpression criaTabela(QStringLiteral("^CREATE TABLE (\\w+)"),
                                               QRegularExpression::MultilineOption);
    for (auto it = criaTabela.globalMatch(QString::fromUtf8(esquema.readAll())); it.hasNext();) {
        const QString tabela = it.next().captured(1);
        if (!tabelas_.contains(tabela)) {
            faltam_ << tabela;
        }
    }
    // A database with no tables is taken as the shop's. One that has tables must include cadprod,
    // pedido and cadusuario, or the run stops here.
    if (!tabelas_.isEmpty()) {
        for (const char* tabela : {"cadprod", "pedido", "cadusuario"}) {
            if (!tabelas_.contains(QLatin1String(tabela))) {
                throw ErroInstalacao(
                    QStringLiteral("o banco \"%1\" já existe em %2 e não é o banco de uma loja "
                                   "(falta a tabela %3; nomes de tabelas diferem em maiúsculas?). "
                                   "Nada foi alterado. Escolha outro nome com --banco.")
                        .arg(o_.banco, servidor_.nome, QLatin1String(tabela)));
            }
        }
    }
}

// --- The questions, answered before anything is changed -----------------------------------------

void PreparoBanco::confereChaveEOperadores() {
    passo_ = QStringLiteral("conferir o que a loja já tem");
    // What the shop already has, read before anything is changed (0 for a table still missing).
    auto conta = [this](const char* tabela) -> qint64 {
        if (!tabelas_.contains(QLatin1String(tabela))) {
            return 0;
        }
        return valor(QStringLiteral("select count(*) from `%1`.%2")
                         .arg(o_.banco, QLatin1String(tabela)))
            .toLongLong();
    };
    nEmpresa_ = conta("cadempresa");
    // cadparametos and cadparametros are two separate tables, counted separately.
    nParametos_ = conta("cadparametos");
    nParametros_ = conta("cadparametros");
    nPerfil_ = conta("cadperfil");
    nUsuarios_ = conta("cadusuario");
    nFormas_ = conta("cadformapagamento");
    nProdutos_ = conta("cadprod");

    // A new key only ever recovers a shop that exists: after a purge and a reinstall banco.txt
    // names the package's default database, and a new key there would start a second, empty
    // shop.
    if (o_.novaChave) {
        const QString restaure =
            QStringLiteral(
                "Se a loja é outra, confira o nome do banco (banco.txt, ou --banco; depois de "
                "reinstalar o pacote ele volta ao padrão) e o servidor (sys.txt). Se existe uma "
                "cópia de %1, restaure-a em vez de criar uma chave nova. Nada foi alterado.")
                .arg(config_);
        if (!existeBanco_) {
            throw ErroInstalacao(QStringLiteral("o banco \"%1\" não existe em %2: --nova-chave só "
                                                "recupera uma loja que já existe. %3")
                                     .arg(o_.banco, servidor_.nome, restaure));
        }
        if (nUsuarios_ == 0) {
            throw ErroInstalacao(QStringLiteral("o banco \"%1\" em %2 não tem operadores: "
                                                "--nova-chave só recupera uma loja que já existe. "
                                                "%3")
                                     .arg(o_.banco, servidor_.nome, restaure));
        }
    }
    if (o_.demoProdutos && nProdutos_ != 0) {
        throw ErroInstalacao(QStringLiteral("a loja já tem %1 produto(s): --demo-produtos serve só "
                                            "para experimentar o caixa numa loja sem produtos. "
                                            "Nada foi alterado.")
                                 .arg(nProdutos_));
    }

    // The shop's key for the operators' passwords: the one this workstation has, or a new one
    // for a shop without operators. A shop with operators whose key is lost gets a new key only
    // when asked: every operator's password is then set anew, since the old ones can no longer
    // be read.
    chave_ = leConf(conf_).ChaveAES;
    // Only exactly four digits count as a key: "0427" is kept, while "427" or an empty ChaveAES is
    // treated as lost.
    if (casa(chave_, "^[0-9]{4}$")) {
        if (o_.novaChave) {
            throw ErroInstalacao(
                QStringLiteral("%1 já tem ChaveAES: --nova-chave serve só para uma "
                               "loja que a perdeu. Nada foi alterado.")
                    .arg(conf_));
        }
        return;
    }
    // From here on the workstation has no key. With operators, a new key needs --nova-chave;
    // without operators, the key made below is simply the shop's first.
    if (nUsuarios_ != 0) {
        const QString perdida =
            QStringLiteral(
                "a loja já tem %1 operador(es), e %2 não tem ChaveAES, a chave de "
                "quatro dígitos com que as senhas deles foram cifradas.")
                .arg(nUsuarios_)
                .arg(conf_);
        // A workstation set up before the server's file was copied over lacks the key, not the
        // shop: a new key (every operator's password reset) is never the way on from here.
        if (!o_.novaChave) {
            throw ErroInstalacao(
                perdida + QStringLiteral(" Copie para esta máquina o pdv-lumira.conf do servidor "
                                         "de dados (ou de um caixa desta loja que entra no "
                                         "banco): ele traz a ChaveAES e a senha da conta do "
                                         "caixa. Depois rode o mesmo comando de novo. Nada foi "
                                         "alterado."));
        }
        // Operators are read in codusur order, which is the order their new passwords are asked
        // for (or read from the input when there is no terminal).
        comAdministrador(
            QStringLiteral("select codusur, login from `%1`.cadusuario order by codusur")
                .arg(o_.banco),
            {}, [this](Query& q) {
                for (q.Open(); !q.Eof(); q.Next()) {
                    novaChave_.push_back(
                        {q.Fields(0).AsString().toLongLong(), q.Fields(1).AsString(), QString()});
                }
            });
        for (OperadorNovaChave& operador : novaChave_) {
            const std::optional<QString> senha = SenhaOperador::LeNova(operador.login);
            // A missing password for any operator stops the run, so no operator is left without a
            // password under the new key.
            if (!senha) {
                throw ErroInstalacao(
                    QStringLiteral("nenhuma senha válida para o operador %1; nada foi alterado.")
                        .arg(operador.login));
            }
            operador.senha = *senha;
        }
    }
    // bounded(10000) gives 0 to 9999, padded to four digits: 42 becomes "0042", which passes the
    // four-digit check above.
    chave_ = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(10000), 4, 10,
                                      QLatin1Char('0'));
}

void PreparoBanco::perguntaDadosDaLoja() {
    passo_ = QStringLiteral("perguntar os dados da loja");
    // The name is asked only while the company or parameter table is still empty; otherwise
    // o_.loja stays as given, possibly empty.
    if (nEmpresa_ == 0 || nParametos_ == 0) {
        if (o_.loja.isEmpty()) {
            o_.loja =
                Terminal::Pergunta(QStringLiteral("Nome da loja"), QStringLiteral("MINHA LOJA"));
        }
    }
    QString loja;
    // Control characters and DEL are dropped and the rest is upper-cased, also for a name given
    // with --loja.
    for (const QChar c : o_.loja) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F) {
            loja += c;
        }
    }
    o_.loja = loja.toUpper();

    // The first operator: a login the login window can type (upper case, 15 characters) and a
    // password it can type (lower case, 7 characters), stored encrypted under the shop's key.
    if (nUsuarios_ != 0 && o_.operador.isEmpty()) {
        return;
    }
    if (o_.operador.isEmpty()) {
        o_.operador = Terminal::Pergunta(QStringLiteral("Login do primeiro operador"),
                                         QStringLiteral("GERENTE"));
    }
    o_.operador = o_.operador.toUpper();
    if (!casa(o_.operador, "^[A-Z0-9._-]{1,15}$")) {
        throw ErroInstalacao(
            QStringLiteral("login inválido: \"%1\" (até 15 letras, dígitos, ponto, hífen ou _).")
                .arg(o_.operador));
    }
    // Checked only when operators exist, since cadusuario is then sure to be present.
    if (nUsuarios_ != 0 &&
        valor(QStringLiteral("select count(*) from `%1`.cadusuario where login = :login")
                  .arg(o_.banco),
              {{"login", o_.operador}}) != QLatin1String("0")) {
        diz(QStringLiteral("Operador %1: já existia; mantido como estava.").arg(o_.operador));
        o_.operador.clear();
        return;
    }
    const std::optional<QString> senha = SenhaOperador::LeNova(o_.operador);
    if (!senha) {
        throw ErroInstalacao(
            QStringLiteral("nenhuma senha válida para o primeiro operador; nada foi alterado."));
    }
    senhaOperador_ = *senha;
    // The shop's first operator is its manager; any further one a cashier, unless asked.
    operadorLibera_ = nUsuarios_ == 0 || o_.operadorLibera;
}

// --- The schema ---------------------------------------------------------------------------------

void PreparoBanco::criaEsquema() {
    passo_ = QStringLiteral("criar o banco e as tabelas");
    // utf8mb4 applies only to a newly created database; an existing one keeps its character set.
    if (!existeBanco_) {
        executa(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE "
                               "utf8mb4_general_ci")
                    .arg(o_.banco));
    }
    executa(QStringLiteral("USE `%1`").arg(o_.banco));
    admin_->Database = o_.banco;
    // The schema's statements, each table and the function only when missing.
    QFile arquivo(esquema_);
    arquivo.open(QIODevice::ReadOnly);
    QString esquema = QString::fromUtf8(arquivo.readAll());
    // The CREATE lines at line starts are rewritten so that a run on an existing database keeps
    // every table and its data and creates only the missing ones. An existing table is not altered
    // here even when its columns differ from the schema.
    esquema.replace(
        QRegularExpression(QStringLiteral("^CREATE TABLE "), QRegularExpression::MultilineOption),
        QStringLiteral("CREATE TABLE IF NOT EXISTS "));
    esquema.replace(QRegularExpression(QStringLiteral("^CREATE FUNCTION "),
                                       QRegularExpression::MultilineOption),
                    QStringLiteral("CREATE FUNCTION IF NOT EXISTS "));
    try {
        // ScriptSql::Comandos splits the text into single statements, which run one by one in file
        // order.
        for (const QString& comando : ScriptSql::Comandos(esquema)) {
            admin_->ExecutaTexto(comando);
        }
        // The columns, the search index and the register's own tables, that the register would
        // otherwise add at every start (its own account has no right to change tables).
        AtualizaEsquema(*admin_);
        CriaIndices(*admin_);
    } catch (const ErroBanco& e) {
        throw ErroInstalacao(servidor_.ExplicaFalha(e, o_.admin));
    }
    // The summary uses existeBanco_ and faltam_ as they were read before this step, so "tabelas
    // criadas" lists the tables that were missing then.
    if (!existeBanco_) {
        diz(QStringLiteral("Banco \"%1\" em %2: criado a partir de %3.")
                .arg(o_.banco, servidor_.nome, esquema_));
    } else if (!faltam_.isEmpty()) {
        diz(QStringLiteral("Banco \"%1\" em %2: já existia; tabelas criadas: %3.")
                .arg(o_.banco, servidor_.nome, faltam_.join(u' ')));
    } else {
        diz(QStringLiteral("Banco \"%1\" em %2: já existia com todas as tabelas; dados mantidos.")
                .arg(o_.banco, servidor_.nome));
    }
    diz(QStringLiteral("Colunas e índices do caixa: conferidos."));
}
