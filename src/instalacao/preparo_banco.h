#pragma once

#include "opcoes_instalacao.h"
#include "servidor_da_loja.h"
#include "tls_do_servidor.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Conexao;
class Query;

// A run of pdv-lumira-banco: prepares a shop's database for the register, or brings an existing
// one up to date. Creates the database from the installed schema (only the tables that are
// missing), the columns and index the register needs, the register's own account with only the
// rights it uses, the shop's parameter rows, the standard currencies, the consumer customer, a
// first profile and a first operator. Rows are only added to empty tables: an existing shop's
// data is never changed. Run it again at any time: what is already there is kept and reported.
class PreparoBanco {
public:
    // `config`: the settings folder; `esquema`: the schema file.
    PreparoBanco(OpcoesInstalacao opcoes, QString config, QString esquema);
    ~PreparoBanco();
    // Runs every step; what was done is printed. Throws ErroInstalacao; anything else it throws
    // was not foreseen, in the step Passo() names.
    void Roda();
    const QString& Passo() const { return passo_; }

private:
    void confereOpcoes();
    void conectaAdministrador();
    void leOQueOBancoTem();
    void confereChaveEOperadores();
    void perguntaDadosDaLoja();
    void criaEsquema();
    void confereConta();
    void achaAContaDestaMaquina();
    void criaContaDoCaixa();
    void igualaOutrasContas();
    void confereTls();
    void preparaTls();
    void confereTlsDosNos();
    void exigeTls();
    void perguntaNumeroDoCaixa();
    int maiorNumeroDeCaixa();
    void registraNumeroDoCaixa();
    void gravaArquivos();
    void gravaDadosDaLoja();
    void resume();
    void confereEntradaDoCaixa();
    void preparaPainel();
    void gravaPainel(QString& conf);
    void gravaConfDoPainel();
    void ligaPainel();

    using Parametros = QList<QPair<QString, QVariant>>;
    // `sql` with `parametros` run by `faz` as the administrator; a refusal in the technician's
    // words (ErroInstalacao).
    void comAdministrador(const QString& sql, const Parametros& parametros,
                          const std::function<void(Query&)>& faz);
    // The first column of every row.
    QStringList coluna(const QString& sql, const Parametros& parametros = {});
    QString valor(const QString& sql, const Parametros& parametros = {});
    void executa(const QString& sql, const Parametros& parametros = {});
    // 'conta'@'host', the host written as a literal.
    QString contaEm(const QString& host) const;
    void diz(const QString& linha) { resumo_ << linha; }
    // The shop's authority the register checks the server with: PDV_DB_CA, else CA= of its
    // settings (`daConf`).
    static QString caDoCaixa(const QString& daConf);
    // The way this machine's register will reach the server once the run is done: by the
    // socket only without TLS, else by TCP with the authority of CA= (the shop's, when this run
    // writes it), the server's name checked.
    ServidorDaLoja comoOCaixa() const;
    // The register's login with `senha`, tried the way it will go.
    struct EntradaTentada {
        enum { Entra, SenhaRecusada, OutraFalha } como;
        QString atual;   // Entra: the account the server gave it
        QString motivo;  // otherwise: why, in the technician's words
    };
    EntradaTentada entraComoOCaixa(const QString& senha);
    // Whether `senha` is the password of one of the register's accounts at `hosts`, as the
    // server stores it.
    bool ehASenhaDe(const QString& senha, const QStringList& hosts);

    OpcoesInstalacao o_;
    QString config_, esquema_, conf_;
    ServidorDaLoja servidor_;
    std::unique_ptr<Conexao> admin_;
    QString senhaAdmin_;
    QString passo_ = QStringLiteral("ler as opções");
    QStringList resumo_;

    bool existeBanco_ = false;
    QStringList tabelas_, faltam_;
    qint64 nEmpresa_ = 0, nParametos_ = 0, nParametros_ = 0, nPerfil_ = 0, nUsuarios_ = 0,
           nFormas_ = 0, nProdutos_ = 0;
    QString chave_;
    struct OperadorNovaChave {
        qint64 codigo;
        QString login, senha;
    };
    std::vector<OperadorNovaChave> novaChave_;
    QString senhaOperador_;
    bool operadorLibera_ = false;  // the operator created now releases (the first one, the manager)
    QString numeroCaixa_;          // [Caixa] Numero to write (empty: none)
    QString numeroDaConf_;         // [Caixa] Numero the settings already had
    QString senhaConta_;
    bool origemDada_ = false;
    bool contaExistia_ = false;
    bool senhaDaLoja_ = false;  // a new origin's account took the shop's password
    QStringList comSenhaNova_;  // accounts whose password this run changed
    bool tlsAtivo_ = false;
    struct {
        TlsDoServidor::Mariadb mariadb;
        QStringList nomes, enderecos;  // asked for the certificate (sys.txt's, --tls-nomes)
    } tls_;
    bool confGravada_ = false;
    QString entradaFalhou_;
    // --painel: the dashboard's account and its password for [Painel] (empty: kept as written).
    QString contaPainel_, senhaPainel_;
};
