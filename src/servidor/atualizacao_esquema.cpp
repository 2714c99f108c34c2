#include "atualizacao_esquema.h"

#include "erro_banco.h"
#include "query.h"

#include <QSet>
#include <QtGlobal>

namespace {

struct Alteracao {
    const char* tabela;
    const char* coluna;
    const char* mudanca;
};

constexpr const char* kEntregaContingencia =
    "create table if not exists entregacontingencia (diario char(36) not null, venda_local "
    "bigint not null, numped int null, codcaixa int null, entregue_em datetime not null, primary "
    "key (diario, venda_local)) engine=InnoDB default charset=utf8mb4";

constexpr const char* kChaveComAbertura =
    "alter table entregacontingencia add aberta_em datetime(3) null, add digital char(64) null, "
    "add provisorio varchar(24) null, drop primary key, add unique key entrega_venda (diario, "
    "venda_local, aberta_em), add key entrega_numped (numped)";

// The register's own: each branch's PIX receiver (for the static code), and every PIX charge of a
// sale, written with the sale's finishing.
constexpr const char* kPixRecebedor =
    "create table if not exists pixrecebedor (codfilial int not null primary key, chave "
    "varchar(77) not null, nome varchar(25) not null, cidade varchar(15) not null) "
    "engine=InnoDB default charset=utf8mb4";
constexpr const char* kPixCobranca =
    "create table if not exists pixcobranca (id bigint not null auto_increment primary key, "
    "numped int not null, txid varchar(35) not null, tipo char(1) not null, valor decimal(12,2) "
    "not null, situacao varchar(20) not null, e2eid varchar(32) null, criado_em datetime not "
    "null, pago_em datetime null, key pixcobranca_numped (numped), key pixcobranca_txid (txid)) "
    "engine=InnoDB default charset=utf8mb4";

// The till's day: each session of a register (opened with its float, closed with its count), the
// cash taken out ('S', sangria) or brought in ('U', suprimento) during it, and its closing per
// tender type. The register's own tables.
constexpr const char* kCaixaTurno =
    "create table if not exists caixaturno (idturno bigint not null auto_increment primary key, "
    "codfilial int not null, codcaixa int not null, codusur int not null, aberto_em datetime "
    "not null, fundo decimal(12,2) not null, fundo_anterior decimal(12,2) null, fechado_em "
    "datetime null, codusur_fechamento int null, codusur_autorizou int null, fica_no_caixa "
    "decimal(12,2) null, aberto_caixa int generated always as (if(fechado_em is null, codcaixa, "
    "null)) virtual, unique key caixaturno_um_aberto (codfilial, aberto_caixa), key "
    "caixaturno_caixa (codfilial, codcaixa, aberto_em)) engine=InnoDB default charset=utf8mb4";
constexpr const char* kCaixaMovimento =
    "create table if not exists caixamovimento (idmov bigint not null auto_increment primary "
    "key, idturno bigint not null, tipo char(1) not null, valor decimal(12,2) not null, motivo "
    "varchar(60) not null, codusur int not null, momento datetime not null, chave varchar(80) not "
    "null, unique key caixamovimento_chave (chave), key caixamovimento_turno (idturno)) "
    "engine=InnoDB default charset=utf8mb4";
constexpr const char* kCaixaFechamento =
    "create table if not exists caixafechamento (idturno bigint not null, tipo varchar(4) not "
    "null, esperado decimal(12,2) not null, contado decimal(12,2) null, diferenca decimal(12,2) "
    "null, primary key (idturno, tipo)) engine=InnoDB default charset=utf8mb4";
// What was rung up and cancelled ('V' a sale, 'S' its items, 'I' an item on its own), kept by
// the register: the back office's rows of a cancelled sale are deleted.
constexpr const char* kVendaCancelada =
    "create table if not exists vendacancelada (idcancel bigint not null auto_increment primary "
    "key, numped int not null, tipo char(1) not null, coditem int null, codprod int null, "
    "descricao varchar(120) null, qt double null, punit double null, valor decimal(12,2) not "
    "null, momento datetime not null, codusur int not null, codcaixa int not null, codfilial int "
    "not null, key vendacancelada_caixa (codfilial, codcaixa, momento), key vendacancelada_numped "
    "(numped)) engine=InnoDB default charset=utf8mb4";
// Each count of a blind closing once its expected amounts were shown: a recount is a further
// count, never a change of the first.
constexpr const char* kCaixaContagem =
    "create table if not exists caixacontagem (idturno bigint not null, contagem int not null, "
    "tipo varchar(4) not null, esperado decimal(12,2) not null, contado decimal(12,2) not null, "
    "momento datetime not null, primary key (idturno, contagem, tipo)) engine=InnoDB default "
    "charset=utf8mb4";
// The drawer's commands done, each under the key the till gave it when the cashier confirmed
// it, written in the command's own transaction: after a cut, the key says whether it was done.
constexpr const char* kComandoFeito =
    "create table if not exists comandofeito (chave varchar(80) not null primary key, tipo "
    "varchar(12) not null, feito_em datetime not null) engine=InnoDB default charset=utf8mb4";
// The held sales of the contingency journals a supervisor settled: sent as new ('N') or set
// aside ('L') with the reason, the amount and the server's refusal.
constexpr const char* kContingenciaResolvida =
    "create table if not exists contingenciaresolvida (id bigint not null auto_increment primary "
    "key, diario char(36) not null, venda_local bigint not null, provisorio varchar(24) not null, "
    "acao char(1) not null, motivo varchar(120) not null, valor decimal(12,2) not null, erro "
    "varchar(250) null, codsupervisor int not null, codcaixa int not null, momento datetime not "
    "null, key contingenciaresolvida_venda (diario, venda_local)) engine=InnoDB default "
    "charset=utf8mb4";

// The register each sale was opened on, written in the opening's transaction with the opening's
// key: a register started again finds the sale it left open (its own, not another register's),
// an opening whose reply was cut is looked up by its key, and a drawer's closing lists the sales
// still open in its session.
constexpr const char* kVendaCaixa =
    "create table if not exists vendacaixa (numped int not null primary key, codfilial int not "
    "null, codcaixa int not null, aberta_em datetime not null, chave varchar(80) null, unique key "
    "vendacaixa_chave (chave), key vendacaixa_caixa (codfilial, codcaixa, aberta_em)) "
    "engine=InnoDB default charset=utf8mb4";
// The register numbers pdv-lumira-banco gave, each with the machine it gave it to: a machine
// prepared before any register has sold or opened its drawer is not given a number another one
// already has.
constexpr const char* kCaixaMaquina =
    "create table if not exists caixamaquina (codcaixa int not null primary key, maquina "
    "varchar(64) not null, dado_em datetime not null) engine=InnoDB default charset=utf8mb4";

// Each change is made when its table lacks its column (a missing table lacks them all).
constexpr Alteracao alteracoes[] = {
    {"cadparametros", "RecebeCaixa",
     "alter table cadparametros add RecebeCaixa char(1) default 'S'"},
    {"liberacaopreco", "vlPedido", "alter table liberacaopreco add vlPedido double default 0"},
    {"liberacaopreco", "vlDesconto", "alter table liberacaopreco add vlDesconto double default 0"},
    {"liberacaopreco", "percDesconto",
     "alter table liberacaopreco add percDesconto double default 0"},
    {"liberacaopreco", "vlEntrega", "alter table liberacaopreco add vlEntrega double default 0"},
    {"liberacaopreco", "vlLiquido", "alter table liberacaopreco add vlLiquido double default 0"},
    {"liberacaopreco", "NumNota",
     "alter table liberacaopreco add NumNota integer default 0 after numped"},
    // The register's own: the sales delivered after selling through an outage, one row per
    // journal and local sale, written in the delivery's transaction.
    {"entregacontingencia", "diario", kEntregaContingencia},
    // A sale's key also holds when it was opened, so that a journal restored from a backup numbers
    // new sales without them being taken for delivered ones, and a fingerprint of its commands.
    {"entregacontingencia", "digital", kChaveComAbertura},
    {"pixrecebedor", "codfilial", kPixRecebedor},
    {"pixcobranca", "numped", kPixCobranca},
    // Cash control, per branch: off by default (the register behaves as without it).
    {"cadparametos", "ControlaCaixa",
     "alter table cadparametos add ControlaCaixa char(1) not null default 'N'"},
    {"cadparametos", "LimiteDiferencaCaixa",
     "alter table cadparametos add LimiteDiferencaCaixa decimal(12,2) not null default 10.00"},
    {"caixaturno", "idturno", kCaixaTurno},
    {"caixamovimento", "idmov", kCaixaMovimento},
    {"caixafechamento", "idturno", kCaixaFechamento},
    {"vendacancelada", "idcancel", kVendaCancelada},
    {"caixacontagem", "idturno", kCaixaContagem},
    {"comandofeito", "chave", kComandoFeito},
    {"contingenciaresolvida", "id", kContingenciaResolvida},
    {"vendacaixa", "numped", kVendaCaixa},
    // The machine that opened a drawer's session: another machine given the same register
    // number is told, never let into that session.
    {"caixaturno", "maquina", "alter table caixaturno add maquina varchar(64) null"},
    // The machine that opened each sale: a drawer's session counts only its own machine's.
    {"vendacaixa", "maquina", "alter table vendacaixa add maquina varchar(64) null"},
    {"caixamaquina", "codcaixa", kCaixaMaquina},
};

// The columns the changes look for that the database already has, as "table.column" in lower
// case, read in one round trip (a probe per column would log a refusal for each missing one).
QSet<QString> colunasExistentes(Conexao& conexao) {
    QStringList tabelas;
    for (const Alteracao& a : alteracoes) {
        const QString tabela = QString::fromLatin1(a.tabela);
        if (!tabelas.contains(tabela)) {
            tabelas << tabela;
        }
    }
    Query query(conexao);
    query.SQL = QStringList{
        "select lower(concat(table_name, '.', column_name)) coluna from information_schema.columns",
        "where table_schema = database() and table_name in ('" + tabelas.join("','") + "')"};
    query.Open();
    QSet<QString> existentes;
    for (; !query.Eof(); query.Next()) {
        existentes.insert(query.FieldByName("coluna").AsString());
    }
    return existentes;
}

}  // namespace

void AtualizaEsquema(Conexao& conexao) {
    const QSet<QString> existentes = colunasExistentes(conexao);
    Query query(conexao);
    for (const Alteracao& a : alteracoes) {
        const QString coluna =
            QStringLiteral("%1.%2").arg(QLatin1String(a.tabela), QLatin1String(a.coluna));
        if (existentes.contains(coluna.toLower())) {
            continue;
        }
        query.Close();
        query.SQL = QStringList{QString::fromLatin1(a.mudanca)};
        query.ExecSQL();
    }
}

void CriaIndices(Conexao& conexao) {
    constexpr int NomeDeIndiceRepetido = 1061;  // another register made it meanwhile
    struct Indice {
        const char* tabela;
        const char* nome;
        const char* colunas;
    };
    // The product search's, the one that finds the credits a sale holds, and the ones that read
    // a period's final sales and their items without their rows (the owner's dashboard, the
    // sales report).
    constexpr Indice indices[] = {
        {"cadprod", "cadprod_busca", "descricao, codprod, ean13, Excluido, foradelinha"},
        {"credcli", "credcli_numpeddest", "NumPedDest"},
        {"pedido", "pedido_dia_final", "dtpedido, Estatistica, vlliquido, hrpedido"},
        {"pedidoitens", "pedidoitens_venda", "numped, codprod, qt, vlliq"},
        {"vendacancelada", "vendacancelada_momento", "momento"},
    };
    for (const Indice& i : indices) {
        Query query(conexao);
        try {
            query.SQL = QStringList{QStringLiteral("show index from %1 where Key_name = '%2'")
                                        .arg(QLatin1String(i.tabela), QLatin1String(i.nome))};
            query.Open();
            if (!query.Eof()) {
                continue;
            }
            query.Close();
            query.SQL = QStringList{
                QStringLiteral("create index %1 on %2 (%3)")
                    .arg(QLatin1String(i.nome), QLatin1String(i.tabela), QLatin1String(i.colunas))};
            query.ExecSQL();
        } catch (const ErroBanco& e) {
            if (e.Codigo() != NomeDeIndiceRepetido) {
                qWarning("Índice %s não criado: %s", i.nome, qUtf8Printable(e.ParaLog()));
            }
        }
    }
}
