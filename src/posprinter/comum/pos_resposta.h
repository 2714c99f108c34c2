#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The value of "nome=" in information lines; empty when absent.
QString ValorInfo(const QStringList& info, const QString& nome);

// Bytes as the command log shows them: control codes by name ("[ESC]"), other bytes outside
// printable ASCII by number ("[200]").
QByteArray LegivelParaLog(const QByteArray& texto);
