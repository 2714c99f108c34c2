// What a run writes of the shop: the workstation's files (pdv-lumira.conf, sys.txt, banco.txt) and
// the shop's rows, each only where its table is empty; then what it says it did.
#include "arquivos_da_loja.h"
#include "erro_instalacao.h"
#include "locais/diario_local.h"
#include "preparo_banco.h"
#include "registro/credenciais_banco.h"
#include "selling/in_store.h"
#include "servidor/conexao.h"
#include "servidor/erro_banco.h"
#include "servidor/query.h"
#include "servidor/transacao.h"
#include "terminal.h"

#include <syslog.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Asks access(2) whether the path can be written, after encoding it the way Qt encodes file names.
// The answer is true only when access returns 0. A missing path gives false. For a directory, the
// answer is whether entries in it can be created or replaced.
bool gravavel(const QString& caminho) {
    return ::access(QFile::encodeName(caminho).constData(), W_OK) == 0;
}

// The prices are kept as decimal text and bound to the SQL as they are, so "27.90" reaches the
// database without any floating-point rounding.
struct ProdutoDemo {
    const char* descricao;
    const char* unidade;
    const char* preco;
    const char* custo;
};
// A few products to try the register with before the back office registers the shop's own.
constexpr ProdutoDemo kProdutosDemo[] = {
    {"ARROZ TIPO 1 5KG", "UN", "27.90", "19.80"},  {"FEIJAO CARIOCA 1KG", "UN", "8.49", "5.90"},
    {"CAFE TORRADO 500G", "UN", "18.90", "12.40"}, {"LEITE INTEGRAL 1L", "UN", "5.49", "3.80"},
    {"ACUCAR CRISTAL 2KG", "UN", "9.98", "6.70"},  {"BANANA PRATA KG", "KG", "6.98", "4.10"},
};
// Each pair is a currency description and its type code. gravaDadosDaLoja inserts a pair only when
// no row in cadmoeda has that type yet, so the type code is what makes a second run add nothing.
// The descriptions have accented letters and are read as UTF-8; the codes are plain ASCII.
constexpr std::pair<const char*, const char*> kMoedas[] = {
    {"DINHEIRO", "D"}, {"CARTÃO DE CRÉDITO", "CC"}, {"CARTÃO DE DÉBITO", "CD"},
    {"PIX", "PX"},     {"NOTA PROMISSÓRIA", "PR"},  {"CHEQUE", "CH"},
    {"PERMUTA", "PC"}, {"BOLETO BANCÁRIO", "BD"},
};

}  // namespace

// This machine's register number: --caixa, else what its pdv-lumira.conf says, else, on a
// machine other than the server's, asked (suggested: the first number above every one a machine
// may have). On the server's own machine nothing is written unless asked: its register keeps the
// operator's number.
void PreparoBanco::perguntaNumeroDoCaixa() {
    passo_ = QStringLiteral("conferir o número do caixa");
    // Accepts optional leading zeros followed by 1 to 999. "007" and "12" match; "0", "1000" and "
    // 5" do not. The object is static, so the pattern is compiled once.
    static const QRegularExpression numero(QStringLiteral("^0*[1-9][0-9]{0,2}$"));
    auto confere = [&](const QString& texto) {
        if (!numero.match(texto).hasMatch()) {
            throw ErroInstalacao(
                QStringLiteral("número de caixa inválido: \"%1\" (de 1 a 999).").arg(texto));
        }
        // Returns the number with no leading zeros, so "007" is stored and written as "7".
        return QString::number(texto.toInt());
    };
    // A number given with --caixa wins over the one in the conf. It is trimmed before it is
    // checked.
    if (!o_.caixa.isEmpty()) {
        numeroCaixa_ = confere(o_.caixa.trimmed());
        return;
    }
    // A number read from the conf is not checked by confere. It goes into numeroDaConf_, and
    // numeroCaixa_ stays empty. That keeps gravaArquivos from rewriting [Caixa] Numero;
    // registraNumeroDoCaixa only records the number where it is missing.
    const QString daConf = QFileInfo::exists(conf_)
                               ? CredenciaisBanco::Ler(conf_, QProcessEnvironment()).NumeroCaixa
                               : QString();
    if (!daConf.isEmpty()) {
        numeroDaConf_ = daConf;
        return;
    }
    // On the server's machine with no number in the conf, both members stay empty, so nothing is
    // registered or written.
    if (servidor_.local) {
        return;
    }
    // Offers the highest number in use plus one. maiorNumeroDeCaixa caps its answer at 998, so the
    // suggestion is at most 999 and always passes confere. If the highest number is 3, the prompt
    // offers "4".
    numeroCaixa_ = confere(
        Terminal::Pergunta(QStringLiteral("Número do caixa desta máquina (cada máquina o seu)"),
                           QString::number(maiorNumeroDeCaixa() + 1))
            .trimmed());
}

// The highest register number a machine may have: one this tool gave (caixamaquina), one that
// sold or opened its drawer, or an operator's (the number of a register without its own).
int PreparoBanco::maiorNumeroDeCaixa() {
    int maior = 0;
    // Tables missing from tabelas_ are skipped, so a new database without them is not queried.
    for (const char* tabela : {"caixamaquina", "vendacaixa", "caixaturno", "cadusuario"}) {
        if (!tabelas_.contains(QLatin1String(tabela))) {
            continue;  // caixamaquina, for one, is made by this run after the question
        }
        // A number written as text ('001') counts by its value; one that is not a number counts
        // as none.
        maior = std::max(
            maior, valor(QStringLiteral("select coalesce(max(if(codcaixa regexp '^[0-9]{1,3}$', "
                                        "cast(codcaixa as unsigned), 0)), 0) from `%1`.`%2`")
                             .arg(o_.banco, QLatin1String(tabela)))
                       .toInt());
    }
    // The cap keeps maior + 1 inside the 1 to 999 range that confere accepts.
    return std::min(maior, 998);
}

// The number given here, recorded with this machine; a number another machine had moves to this
// one, and is said. A number the settings already had is recorded only where none is.
void PreparoBanco::registraNumeroDoCaixa() {
    passo_ = QStringLiteral("registrar o número do caixa");
    // This machine's identity. It is the value written to caixamaquina.maquina.
    const QString maquina = DiarioLocal::MaquinaAtual();
    if (!numeroCaixa_.isEmpty()) {
        // The lookup must come before the insert. After the upsert the row would already name this
        // machine, and the takeover could no longer be reported.
        const QString outra = valor(
            "select maquina from caixamaquina where codcaixa = :numero and maquina <> :maquina",
            {{"numero", numeroCaixa_}, {"maquina", maquina}});
        // If a row with this number already exists, the upsert hands it to this machine and
        // refreshes dado_em instead of adding a second row.
        executa(
            "insert into caixamaquina (codcaixa, maquina, dado_em) values (:numero, :maquina, "
            "now()) on duplicate key update maquina = values(maquina), dado_em = values(dado_em)",
            {{"numero", numeroCaixa_}, {"maquina", maquina}});
        if (!outra.isEmpty()) {
            diz(QStringLiteral("O caixa %1 tinha sido dado a outra máquina (%2): agora é desta. "
                               "Se aquela ainda vende, dê a ela outro número (--caixa N).")
                    .arg(numeroCaixa_, outra));
        }
    } else if (!numeroDaConf_.isEmpty()) {
        // insert ignore keeps any existing row. If another machine already holds the number from
        // the conf, that row stays as it is and nothing is said.
        executa(
            "insert ignore into caixamaquina (codcaixa, maquina, dado_em) values (:numero, "
            ":maquina, now())",
            {{"numero", numeroDaConf_}, {"maquina", maquina}});
    }
}

void PreparoBanco::gravaArquivos() {
    passo_ = QStringLiteral("gravar ") + conf_;
    // The conf is rewritten only when it is a regular file and both it and config_ can be written.
    // Otherwise the else branch tells the operator what to type by hand, and confGravada_ stays
    // false.
    if (QFileInfo(conf_).isFile() && gravavel(conf_) && gravavel(config_)) {
        QFile atual(conf_);
        if (!atual.open(QIODevice::ReadOnly)) {
            throw ErroInstalacao(QStringLiteral("não foi possível ler %1.").arg(conf_));
        }
        QString texto = QString::fromUtf8(atual.readAll());
        // TrocaConf replaces one key and keeps the file's other lines. SenhaA is replaced only
        // when this run produced a new account password.
        texto = ArquivosDaLoja::TrocaConf(texto, QStringLiteral("Usuario"), o_.conta);
        if (!senhaConta_.isEmpty()) {
            texto = ArquivosDaLoja::TrocaConf(texto, QStringLiteral("SenhaA"), senhaConta_);
        }
        texto = ArquivosDaLoja::TrocaConf(texto, QStringLiteral("ChaveAES"), chave_);
        // The port is written for a remote server. On the server's own machine it is written only
        // when --porta was given explicitly.
        if (!servidor_.local || o_.portaDada) {
            texto = ArquivosDaLoja::TrocaConf(texto, QStringLiteral("Porta"), o_.porta);
        }
        // Only once the server speaks TLS: a register that insists on it would refuse the server
        // before.
        if (tlsAtivo_) {
            texto = ArquivosDaLoja::TrocaConf(texto, QStringLiteral("CA"),
                                              config_ + QStringLiteral("/tls/ca.pem"));
        }
        // Only a number that was given or asked for here is written. Its section is [Caixa], not
        // [Banco].
        if (!numeroCaixa_.isEmpty()) {
            texto = ArquivosDaLoja::TrocaConf(texto, QStringLiteral("Numero"), numeroCaixa_,
                                              QStringLiteral("Caixa"));
            diz(QStringLiteral("Número do caixa desta máquina: %1 ([Caixa] Numero).")
                    .arg(numeroCaixa_));
        }
        // The [Painel] keys join the same text, so the conf is written only once.
        gravaPainel(texto);
        // This is set before Substitui and stays true even when nothing changed, because the file
        // is then already right for ligaPainel.
        confGravada_ = true;
        // A true result means the content changed; a false result means the file already held this
        // text.
        if (ArquivosDaLoja::Substitui(conf_, texto.toUtf8())) {
            diz(QStringLiteral("%1: Usuario, ChaveAES%2%3 gravados (as outras linhas mantidas).")
                    .arg(conf_, senhaConta_.isEmpty() ? QString() : QStringLiteral(", SenhaA"),
                         tlsAtivo_ ? QStringLiteral(", CA") : QString()));
        } else {
            diz(QStringLiteral("%1: já estava certo; não foi alterado.").arg(conf_));
        }
        // Runs after the write, because gravaConfDoPainel reads the conf back from disk.
        gravaConfDoPainel();
    } else {
        diz(QStringLiteral(
                "%1 não pôde ser gravado: ponha nele à mão, na seção [Banco], Usuario=%2, "
                "ChaveAES=%3%4%5.")
                .arg(conf_, o_.conta, chave_,
                     senhaConta_.isEmpty() ? QString()
                                           : QStringLiteral(" e SenhaA=<a senha mostrada abaixo>"),
                     numeroCaixa_.isEmpty()
                         ? QString()
                         : QStringLiteral("; e na seção [Caixa], Numero=%1").arg(numeroCaixa_)));
    }
    // sys.txt is rebuilt from its current lines, the server name as the register sees it, and the
    // cluster. banco.txt holds only the database name.
    for (const auto& [nome, valor] :
         {std::pair{QStringLiteral("sys.txt"),
                    ArquivosDaLoja::SysComOServidor(
                        ArquivosDaLoja::Linhas(config_ + QStringLiteral("/sys.txt")),
                        comoOCaixa().nome, admin_->NoCluster())
                        .join(u'\n')},
          std::pair{QStringLiteral("banco.txt"), o_.banco}}) {
        const QString arquivo = config_ + u'/' + nome;
        // The file's lines, joined, are compared with the wanted text. The file is rewritten only
        // when they differ and config_ can be written; otherwise it is skipped without a message.
        if (ArquivosDaLoja::Linhas(arquivo).join(u'\n') != valor && gravavel(config_)) {
            ArquivosDaLoja::Substitui(arquivo, (valor + u'\n').toUtf8(), 0644);
            // Newlines are shown as ", ", so a sys.txt with lines "a" and "b" is reported as "a,
            // b".
            diz(QStringLiteral("%1: %2.").arg(arquivo, QString(valor).replace(u'\n', ", ")));
        }
    }
}

void PreparoBanco::gravaDadosDaLoja() {
    passo_ = QStringLiteral("gravar os dados da loja");
    try {
        // Every statement below runs in this transaction. Confirma is reached only after all of
        // them ran without throwing.
        Transacao transacao(*admin_);
        // Each statement gets a fresh Query, and its parameters are bound by name. The default is
        // an empty list, for statements that have no parameters.
        auto grava = [this](const QString& sql,
                            const QList<QPair<QString, QVariant>>& valores = {}) {
            Query q(*admin_);
            q.SQL = QStringList{sql};
            for (const auto& [nome, v] : valores) {
                q.ParamByName(nome, v);
            }
            q.ExecSQL();
        };
        // Each guarded insert uses a row count held in the object. A table that already had rows
        // is left untouched.
        if (nEmpresa_ == 0) {
            grava("INSERT INTO cadempresa (razaosocial, fantasia) VALUES (:loja, :loja)",
                  {{"loja", o_.loja}});
        }
        // The consumer client must come first, because the cadparametos row takes its code with
        // MIN(codcli). If several clients have that name, the lowest code is used.
        if (nParametos_ == 0) {
            grava(
                "INSERT INTO cadcliente (cliente, fantasia, cpf, cnpj, dtcadastro, usuario) "
                "SELECT 'CONSUMIDOR FINAL', 'CONSUMIDOR', '', '', current_date, 'PDV' FROM DUAL "
                "WHERE NOT EXISTS (SELECT 1 FROM cadcliente WHERE cliente = 'CONSUMIDOR FINAL')");
            grava(
                "INSERT INTO cadparametos (codfilial, nomefilial, CodCliConsumidor, CodProdNFe, "
                "MaxDescPed, OrdemDescricao) SELECT 1, :loja, MIN(codcli), 'N', :desconto, 'N' "
                "FROM cadcliente WHERE cliente = 'CONSUMIDOR FINAL'",
                {{"loja", o_.loja}, {"desconto", o_.descontoMaximo}});
        }
        if (nParametros_ == 0) {
            grava("INSERT INTO cadparametros (versao, RecebeCaixa) VALUES ('1.0.0', 'S')");
        }
        // The currencies are not guarded by a count. Each missing type is added even when the
        // table already has others.
        for (const auto& [moeda, tipo] : kMoedas) {
            grava(
                "INSERT INTO cadmoeda (moeda, tipo) SELECT :moeda, :tipo FROM DUAL "
                "WHERE NOT EXISTS (SELECT 1 FROM cadmoeda WHERE tipo = :tipo)",
                {{"moeda", QString::fromUtf8(moeda)}, {"tipo", QString::fromLatin1(tipo)}});
        }
        if (nFormas_ == 0) {
            grava("INSERT INTO cadformapagamento (descricao) VALUES ('A VISTA')");
        }
        if (nPerfil_ == 0) {
            grava("INSERT INTO cadperfil (descricao) VALUES ('ADMINISTRADOR')");
        }
        // The EAN is "78900000000" plus i, which makes 12 digits, plus the check digit DigitoEan13
        // computes from those 12. The first product gets "789000000001" followed by its digit, and
        // reference DEMO1.
        if (o_.demoProdutos) {
            int i = 0;
            for (const ProdutoDemo& p : kProdutosDemo) {
                ++i;
                grava(
                    "INSERT INTO cadprod (descricao, und, punit, prvarejo, pcusto, qtestoque, "
                    "quota, ean13, referencia) VALUES (:descricao, :und, :preco, :preco, :custo, "
                    "100, 100, :ean13, :referencia)",
                    {{"descricao", QString::fromLatin1(p.descricao)},
                     {"und", QString::fromLatin1(p.unidade)},
                     {"preco", QString::fromLatin1(p.preco)},
                     {"custo", QString::fromLatin1(p.custo)},
                     {"ean13",
                      QStringLiteral("78900000000%1%2")
                          .arg(i)
                          .arg(TInStore::DigitoEan13(QStringLiteral("78900000000%1").arg(i)))},
                     {"referencia", QStringLiteral("DEMO%1").arg(i)}});
            }
        }
        // A null QString variant makes COALESCE keep the column's current value. If only the limit
        // was given, ControlaCaixa stays as it was. Only branch 1 is changed.
        if (!o_.controleCaixa.isEmpty() || !o_.limiteDiferenca.isEmpty()) {
            const QVariant nulo(QMetaType::fromType<QString>());
            grava(
                "UPDATE cadparametos SET ControlaCaixa = COALESCE(:controle, ControlaCaixa), "
                "LimiteDiferencaCaixa = COALESCE(:limite, LimiteDiferencaCaixa) "
                "WHERE codfilial = 1",
                {{"controle", o_.controleCaixa.isEmpty() ? nulo : QVariant(o_.controleCaixa)},
                 {"limite", o_.limiteDiferenca.isEmpty() ? nulo : QVariant(o_.limiteDiferenca)}});
        }
        // The PIX receiver for branch 1 is inserted, or its chave, nome and cidade are replaced if
        // a row for it exists.
        if (!o_.pixChave.isEmpty()) {
            grava(
                "INSERT INTO pixrecebedor (codfilial, chave, nome, cidade) "
                "VALUES (1, :chave, :nome, :cidade) ON DUPLICATE KEY UPDATE "
                "chave = VALUES(chave), nome = VALUES(nome), cidade = VALUES(cidade)",
                {{"chave", o_.pixChave}, {"nome", o_.pixNome}, {"cidade", o_.pixCidade}});
        }
        // Each operator in novaChave_ gets its new password encrypted with chave_, the key written
        // into the conf.
        for (const OperadorNovaChave& operador : novaChave_) {
            grava(
                "UPDATE cadusuario SET senha = AES_ENCRYPT(:senha, :chave) WHERE codusur = :codigo",
                {{"senha", operador.senha}, {"chave", chave_}, {"codigo", operador.codigo}});
        }
        // The new operator gets the lowest profile code in cadperfil, register '001', and
        // LiberaPreco set to S or N from operadorLibera_.
        if (!senhaOperador_.isEmpty()) {
            grava(
                "INSERT INTO cadusuario (login, senha, perfil, status, codcaixa, LiberaPreco) "
                "SELECT :login, AES_ENCRYPT(:senha, :chave), MIN(codperfil), 'S', '001', :libera "
                "FROM cadperfil",
                {{"login", o_.operador},
                 {"senha", senhaOperador_},
                 {"chave", chave_},
                 {"libera", operadorLibera_ ? QStringLiteral("S") : QStringLiteral("N")}});
        }
        transacao.Confirma();
    } catch (const ErroBanco& e) {
        // Any ErroBanco raised inside the block becomes an ErroInstalacao, with an explanation
        // from ExplicaFalha that uses the admin account.
        throw ErroInstalacao(servidor_.ExplicaFalha(e, o_.admin));
    }
}

void PreparoBanco::resume() {
    passo_ = QStringLiteral("resumir o que foi feito");
    // The list comes back from cadprod itself, so it shows every product there with its code and
    // EAN, not only the demo ones.
    if (o_.demoProdutos) {
        diz(QStringLiteral("Produtos de exemplo: %1.")
                .arg(valor("select group_concat(concat(codprod, ' ', descricao, ' (', ean13, ')') "
                           "order by codprod separator '; ') from cadprod")));
    }
    if (!o_.pixChave.isEmpty()) {
        diz(QStringLiteral("Recebedor PIX da filial 1: %1, %2, chave %3.")
                .arg(o_.pixNome, o_.pixCidade, o_.pixChave));
    }
    if (!o_.controleCaixa.isEmpty() || !o_.limiteDiferenca.isEmpty()) {
        diz(QStringLiteral("Controle do caixa da filial 1: %1.")
                .arg(valor("select concat(if(ControlaCaixa = 'S', 'ligado', 'desligado'), "
                           "' (diferença acima de ', replace(LimiteDiferencaCaixa, '.', ','), "
                           "' precisa de supervisor)') from cadparametos where codfilial = 1")));
    }
    if (!novaChave_.empty()) {
        QStringList logins;
        // The passwords are cleared once their logins are collected. The text that goes to syslog
        // has logins only, never passwords.
        for (OperadorNovaChave& operador : novaChave_) {
            logins << operador.login;
            operador.senha.clear();
        }
        const QString aviso = QStringLiteral(
                                  "chave nova (ChaveAES) criada para a loja %1 em %2; "
                                  "senhas novas para %3 operador(es): %4")
                                  .arg(o_.banco, servidor_.nome)
                                  .arg(novaChave_.size())
                                  .arg(logins.join(u' '));
        // The notice goes to the system log under kPrograma, as well as to the screen.
        openlog(kPrograma, 0, LOG_USER);
        syslog(LOG_NOTICE, "%s", aviso.toUtf8().constData());
        closelog();
        diz(QStringLiteral("Chave perdida: %1. Copie o novo %2 para todos os caixas da loja e dê a "
                           "cada operador a senha nova.")
                .arg(aviso, conf_));
    }
    // The consumer is found through the join on branch 1. The result is empty when
    // CodCliConsumidor points to no client.
    const QString consumidor = valor(
        "select concat(c.cliente, ' (código ', c.codcli, ')') from cadparametos p join "
        "cadcliente c on c.codcli = p.CodCliConsumidor where p.codfilial = 1");
    // The counts were taken before the inserts, so zero means the row was created by this run.
    diz(nEmpresa_ == 0 ? QStringLiteral("Loja: %1 (criada).").arg(o_.loja)
                       : QStringLiteral("Loja: mantida como estava."));
    diz(nParametos_ == 0 ? QStringLiteral("Parâmetros da filial 1: criados (desconto máximo sem "
                                          "liberação: %1%).")
                               .arg(o_.descontoMaximo)
                         : QStringLiteral("Parâmetros da filial: mantidos."));
    diz(QStringLiteral("Cliente consumidor: %1.")
            .arg(consumidor.isEmpty() ? QStringLiteral("nenhum na filial 1 (confira "
                                                       "cadparametos.CodCliConsumidor)")
                                      : consumidor));
    diz(QStringLiteral("Moedas: %1.")
            .arg(
                valor("select group_concat(tipo order by codmoeda separator ', ') from cadmoeda")));
    // A created operator is reported first. If no operator was created, the message says whether
    // only passwords changed or the existing operators were left alone. With no operators at all,
    // nothing is said.
    if (!senhaOperador_.isEmpty()) {
        diz(operadorLibera_
                ? QStringLiteral("Operador %1: criado (libera descontos e diferenças de caixa de "
                                 "outros operadores); entre com ele na janela de login.")
                      .arg(o_.operador)
                : QStringLiteral("Operador %1: criado como caixa (não libera descontos nem "
                                 "diferenças de caixa; --operador-libera cria um que libera); "
                                 "entre com ele na janela de login.")
                      .arg(o_.operador));
    } else if (!novaChave_.empty()) {
        diz(QStringLiteral("Operadores: a loja já tinha %1; só as senhas mudaram (acima).")
                .arg(nUsuarios_));
    } else if (nUsuarios_ != 0) {
        diz(QStringLiteral("Operadores: a loja já tinha %1; nenhum foi alterado.").arg(nUsuarios_));
    }
}
