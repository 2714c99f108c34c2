#pragma once

#include <QString>

// What a run of pdv-lumira-banco --tls on node 1 of the test cluster left: sys.txt names the
// three nodes, the server's TLS folders and its restart are the test's own, and the database and
// the register's account the run made are dropped after it.
struct RodadaTlsNoNo1 {
    QString saida;              // what the run printed (and, when it stopped, why)
    bool parou = false;         // it stopped with an error
    QString exigenciasDaConta;  // "host:ssl_type" of each host of the register's account
    QString ca;                 // CA= of the pdv-lumira.conf it wrote
    bool configurouOMariadb = false;
};
// `nome` tells the run's database and account apart from other tests'.
RodadaTlsNoNo1 RodaTlsNoNo1(const QString& nome);
