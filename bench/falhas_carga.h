#pragma once

// The fault controller of the load run: for a given time, at random moments, a register's
// connection is killed by the server, the server is restarted, or frozen for 5 to 20 s (as a
// network that drops packets looks); on a cluster a whole node is killed and brought back.
#include <QMap>
#include <QString>
#include <QStringList>

struct ContagemDeFalhas {
    QMap<QString, int> porTipo;
    int total() const;
};

// pastas: the scripts/db folder of one server, or the node folders of scripts/cluster (their
// parent is the cluster's folder). Returns when the time is over, with every server running.
ContagemDeFalhas InjetaFalhas(const QStringList& pastas, int segundos);
void RelataFalhas(const ContagemDeFalhas& falhas);
