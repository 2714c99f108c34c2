#pragma once

#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <vector>

// The whole answer to one statement: its columns and rows (a read), or what it changed (a write).
struct Resposta {
    QStringList nomes;
    std::vector<QMetaType> tipos;
    std::vector<std::vector<QVariant>> linhas;
    qint64 afetadas = -1;
    // The key the server generated for an insert; invalid when none.
    QVariant ultimaChave;
};
