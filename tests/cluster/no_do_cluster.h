#pragma once

#include "support/banco_teste.h"

#include <QString>
#include <QStringList>

// The three-node cluster that CTest starts for the cluster tests (its folder in
// PDV_TEST_CLUSTER_DIR, as scripts/cluster describes it).
namespace NoDoCluster {

// Node `n` (1 to 3) as a private server of the tests.
const ServidorTeste& No(int n);
// "127.0.0.1:PORT" of each node, in order: a register's list of servers.
QStringList Enderecos();
// Stops (SIGSTOP) or wakes (SIGCONT) node `n`'s server, as a machine that hangs.
void Congela(int n);
void Descongela(int n);
// A shop's database on `banco`: the schema, branch 1 selling to the consumer customer, cash as
// its only tender, and the products of `produtos` (rows of cadprod's codprod, descricao, und,
// punit, pcusto, ean13, qtestoque, quota, Excluido, foradelinha).
void PreparaLoja(BancoTeste& banco, const QString& produtos);

}  // namespace NoDoCluster
