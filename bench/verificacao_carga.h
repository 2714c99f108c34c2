#pragma once

// What several registers left in the database after a load, checked against what each of them
// did: every closed sale holds exactly the items its register sold and its receivables equal its
// net value, a cancelled sale holds no item, no sale number was given to two registers, and the
// stock of every product closes against the items sold.
#include <QList>
#include <QMap>
#include <QStringList>

#include <vector>

class Conexao;

struct VendasDeUmCaixa {
    QMap<qint64, QMap<qint64, double>> encerradas;  // sale -> product -> quantity
    QList<qint64> canceladas;
    // sale -> the commands that failed while it was open, with their messages (to explain a
    // failed check)
    QMap<qint64, QStringList> ocorrencias;
};

struct VerificacaoCarga {
    QStringList falhas;
    int vendas = 0;            // closed sales the registers reported
    qint64 numeros = 0;        // distinct sale numbers among them
    qint64 derivaEstoque = 0;  // products whose stock does not close
};

// estoqueInicial: the stock every product had before the load.
VerificacaoCarga VerificaCarga(Conexao& conexao, const std::vector<VendasDeUmCaixa>& caixas,
                               double estoqueInicial);
